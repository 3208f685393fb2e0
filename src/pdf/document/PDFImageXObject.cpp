#include "pdf/document/PDFImageXObject.h"

#include <utility>

#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFImage.h"
#include "pdf/document/PDFImageFormat.h"
#include "pdf/foundation/PDFPageContentObject.h"
#include "pdf/foundation/PDFUtil.h"

namespace {

// Every JPEG file begins with the start-of-image marker and the first segment's marker.
bool isJPEGData(std::string_view data) {
  return data.size() >= 3 && static_cast<uint8_t>(data[0]) == 0xFF && static_cast<uint8_t>(data[1]) == 0xD8 &&
         static_cast<uint8_t>(data[2]) == 0xFF;
}

}  // namespace

PDFImageXObject::PDFImageXObject(std::shared_ptr<PDFImage> image, int32_t width, int32_t height)
    : mImage(std::move(image)), mWidth(width), mHeight(height) {}

std::string PDFImageXObject::Event_GetPDFCode() {
  PDFImage& image = fw::Deref(mImage);
  const int32_t format = image.ImageFormat();
  PDFImageFormat::RequireKnown(format);
  const std::string_view colorSpace =
      PDFImageFormat::ColorSpaceName(fw::Deref(std::dynamic_pointer_cast<PDFPageContentObject>(mImage)).ColorSpace());
  const std::string data = image.ImageData_();
  // An image that could not make its JPEG data hands over raw samples; declaring the DCT
  // filter for those would make the file unreadable.
  const bool dctEncoded = format == PDFImageFormat::kJPEG && isJPEGData(data);

  std::string text;
  text.reserve(data.size() + 256);
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << /Type /XObject /Subtype /Image ");
  text.append("/Width ");
  text.append(PDFUtil::FStr(mWidth, 3));
  text.append(" ");
  text.append("/Height ");
  text.append(PDFUtil::FStr(mHeight, 3));
  text.append(" ");
  text.append("/ColorSpace /");
  text.append(colorSpace);
  text.append(" /BitsPerComponent 8 ");
  if (dctEncoded) text.append("/Filter /DCTDecode ");
  text.append("/Length ");
  text.append(PDFUtil::FStr(static_cast<double>(data.size()), 3));
  text.append(" ");
  text.append(">>");
  text.append(PDFUtil::kLF);
  text.append("stream");
  text.append(PDFUtil::kLF);
  text.append(data);
  text.append(PDFUtil::kLF);
  text.append("endstream");
  text.append(PDFUtil::kLF);
  text.append("endobj");
  text.append(PDFUtil::kLF);
  return text;
}

void PDFImageXObject::Event_ClearReferences() {
  // The image links back to this object; clearing it breaks the cycle. An image that is
  // no page content holds no such link.
  if (const auto content = std::dynamic_pointer_cast<PDFPageContentObject>(mImage)) content->ClearReferences_();
  mImage = nullptr;
}

bool PDFImageXObject::Event_DoesMatch(const std::shared_ptr<PDFXObject>& other) {
  const auto otherImage = std::dynamic_pointer_cast<PDFImageXObject>(other);
  if (!otherImage) return false;
  if (otherImage->mWidth != mWidth) return false;
  if (otherImage->mHeight != mHeight) return false;
  if (!mImage && !otherImage->mImage) return true;
  if (!mImage || !otherImage->mImage) return false;
  return mImage->Matches_(otherImage->mImage);
}
