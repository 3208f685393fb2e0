/*
 * Places a framework picture on a page and supplies its image XObject's data. The drawn size is
 * the stored display size, or the picture's pixel size where that is not above 0, and the geometry
 * hooks report corners from that size with y growing downward from Top. During a write,
 * Event_AddObjects reuses a matching XObject of the page or adds its own and remembers its
 * position. Event_GetPDFCode then draws that XObject through a placement matrix, and the XObject
 * later asks Event_GetImageData for JPEG or raw RGB bytes.
 */
#include "pdf/document/PDFPictureImage.h"

#include <algorithm>
#include <utility>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/TemporaryFile.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFImageFormat.h"
#include "pdf/document/PDFImageXObject.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/document/TGAPicture.h"
#include "pdf/foundation/PDFMatrix.h"
#include "pdf/foundation/PDFPlacement.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/PDFVector.h"

PDFPictureImage::PDFPictureImage(std::shared_ptr<fw::Picture> pic, double left, double top, double displayWidth,
                                 double displayHeight)
    : PDFImageBase(left, top, displayWidth, displayHeight), Image(std::move(pic)) {
  PDFImageBase::ImageFormat(PDFImageFormat::kRawSamples);
}

double PDFPictureImage::effectiveWidth() {
  const double width = DisplayWidth();
  // A positive stored width wins; without a picture the stored value is returned as it is. Display
  // width 0 on a 640-pixel picture gives 640.
  if (width > 0 || !Image) return width;
  return static_cast<double>(Image->Width());
}

double PDFPictureImage::effectiveHeight() {
  const double height = DisplayHeight();
  if (height > 0 || !Image) return height;
  return static_cast<double>(Image->Height());
}

std::shared_ptr<PDFVector> PDFPictureImage::Event_GetPointBottomLeft() {
  // Top is the upper edge, so the lower edge lies at Top plus the height: Top 100 and height 50
  // give 150.
  return PDFVector::Make(Left(), Top() + effectiveHeight());
}

std::shared_ptr<PDFVector> PDFPictureImage::Event_GetPointBottomRight() {
  return PDFVector::Make(Left() + effectiveWidth(), Top() + effectiveHeight());
}

std::shared_ptr<PDFVector> PDFPictureImage::Event_GetPointCenter() {
  return PDFVector::Make(Left() + effectiveWidth() / 2, Top() + effectiveHeight() / 2);
}

std::shared_ptr<PDFVector> PDFPictureImage::Event_GetPointTopLeft() { return PDFVector::Make(Left(), Top()); }

std::shared_ptr<PDFVector> PDFPictureImage::Event_GetPointTopRight() {
  return PDFVector::Make(Left() + effectiveWidth(), Top());
}

double PDFPictureImage::Event_GetObjectHeight() { return effectiveHeight(); }
double PDFPictureImage::Event_GetObjectLeft() { return Left(); }
double PDFPictureImage::Event_GetObjectTop() { return Top(); }
double PDFPictureImage::Event_GetObjectWidth() { return effectiveWidth(); }

void PDFPictureImage::Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                                       bool) {
  // With no picture there is no XObject, and Event_GetPDFCode then writes nothing for this image.
  if (!Image) return;
  // Readers reject an image of 0 x 0 samples, and JPEG cannot hold one.
  if (Image->Width() <= 0 || Image->Height() <= 0)
    throw PDFDocumentException("The picture has no pixels.", PDFDocumentException::kNoPixels);
  PDFResourcesDictionary& pageResources = fw::Deref(resources);
  // The new XObject holds this image and the image holds it; ClearReferences_ breaks that cycle.
  const auto ownXObject = std::make_shared<PDFImageXObject>(shared_from_this(), Image->Width(), Image->Height());
  mXObject = ownXObject;
  // Only an XObject of the same Picture object can match (Event_Matches), so only those are
  // asked, in the order of the page's list.
  for (const size_t position : pageResources.XObjectsShowing(Image.get())) {
    const std::shared_ptr<PDFXObject>& entry = pageResources.XObjects[position];
    // The XObject test (Event_DoesMatch) compares pixel size and then this image's Event_Matches.
    // On a match the new XObject is dropped and the page's entry is drawn instead.
    if (ownXObject->Matches(entry)) {
      mXObject = std::static_pointer_cast<PDFImageXObject>(entry);
      mXObjectPosition = position;
      return;
    }
    // Lets background work run between comparisons of a long list.
    fw::YieldToBackgroundTasks();
  }
  // Appended only when nothing matched; its position is the list's size before the append.
  ownXObject->AddObjects_(objects, nullptr);
  mXObjectPosition = pageResources.XObjects.size();
  pageResources.AppendXObject(ownXObject, Image.get());
}

bool PDFPictureImage::Event_Matches(const std::shared_ptr<PDFImage>& other) {
  const auto otherPicture = std::dynamic_pointer_cast<PDFPictureImage>(other);
  if (!otherPicture) return false;
  // Stored sizes are compared, not drawn sizes: display 0 and display 640 on the same 640-pixel
  // picture do not match.
  if (DisplayWidth() != other->DisplayWidth()) return false;
  if (DisplayHeight() != other->DisplayHeight()) return false;
  return Image == otherPicture->Image;
}

std::string PDFPictureImage::Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                                              const std::shared_ptr<PDFGraphicsState>&) {
  if (!Image) return "";
  const double width = effectiveWidth();
  const double height = effectiveHeight();
  const double index = xobjectIndex(xobjects);

  // An image XObject is drawn into the unit square, so the matrix scales it to width by height. It
  // is anchored at the bottom-left corner in top-down coordinates, which pageHeight turns into PDF
  // space. Rotation defaults to the centre, and scaling defaults to 1 by 1 about the top-left
  // corner.
  const std::shared_ptr<PDFMatrix> placement = PDFUtil::GetTransformMatrix(
      PDFVector::Make(Left(), Top() + height), pageHeight, Rotation(),
      mPointOfRotation ? mPointOfRotation : GetCenterPoint(), mScale ? mScale : PDFVector::Make(1.0, 1.0),
      mPointOfScale ? mPointOfScale : GetTopLeftPoint(), PDFVector::Make(width, height));
  if (!PDFUtil::IsWritablePlacement(*placement))
    throw PDFDocumentException("The placement of a picture has a number that is not finite or too large.",
                               PDFDocumentException::kInvalidPlacement);

  // q and Q save and restore the graphics state, so this matrix does not reach the objects drawn
  // after it.
  std::string text = "q ";
  text.append(placement->PDFCode(false));
  text.append("/XObj");
  text.append(PDFUtil::FStr(index, 3));
  text.append(" Do ");
  text.append("Q");
  text.append(PDFUtil::kLF);
  return text;
}

double PDFPictureImage::xobjectIndex(const PDFXObjectList& xobjects) const {
  const auto xobject = std::static_pointer_cast<PDFXObject>(mXObject);
  // Where the XObject was found or appended, unless the list has changed since.
  if (mXObjectPosition < xobjects.size() && xobjects[mXObjectPosition] == xobject)
    return static_cast<double>(mXObjectPosition);
  const auto found = std::find(xobjects.begin(), xobjects.end(), xobject);
  return found == xobjects.end() ? -1.0 : static_cast<double>(found - xobjects.begin());
}

std::string PDFPictureImage::Event_GetImageData() {
  const int32_t format = ImageFormat();
  PDFImageFormat::RequireKnown(format);
  const int32_t colorSpace = ColorSpace();
  // Checked before any data is made, so a bad value raises even when the picture could be encoded.
  if (colorSpace != PDFImageFormat::kDeviceRGB) PDFImageFormat::RefuseColorSpace(colorSpace);

  if (format == PDFImageFormat::kJPEG) {
    std::string jpeg = jpegData();
    // Empty means the JPEG could not be made, so raw samples are returned instead.
    if (!jpeg.empty()) return jpeg;
  }
  return CreateMemoryblockWithBitmapData();
}

std::string PDFPictureImage::jpegData() {
  const fw::Picture& picture = fw::Deref(Image);
  // Removed by its destructor on every way out, an exception included.
  const std::unique_ptr<fw::TemporaryFile> jpegFile = fw::TemporaryFile::Create(".jpg");
  // Deleted right after it is read back: a trip to the disk would only cost time.
  if (!jpegFile || !picture.SaveAsJPEG(jpegFile->Item(), fw::Durability::Scratch)) return "";
  const std::shared_ptr<fw::BinaryStream> stream = jpegFile->Item().OpenAsBinaryFile(false);
  if (!stream) return "";
  const int64_t length = stream->Length();
  std::string bytes = stream->Read(length);
  stream->Close();
  // A short read returns empty, so the caller falls back to raw samples rather than writing
  // cut-off JPEG data.
  if (static_cast<int64_t>(bytes.size()) != length) return "";
  return bytes;
}

std::string PDFPictureImage::CreateMemoryblockWithBitmapData() {
  const fw::Picture& picture = fw::Deref(Image);
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  return picture.RGBSamples();
}

int32_t PDFPictureImage::LoadTGA(const fw::FolderItem& file) {
  // Decoded straight into the new picture: a copy of the pixels by way of the reader's own
  // block would double the memory of a large file and the time of its read.
  TGAPicture tga;
  std::shared_ptr<fw::Picture> picture;
  const int32_t result = tga.LoadPicture(file, picture);
  if (result != TGAPicture::kLoaded) return result;
  Image = std::move(picture);
  return TGAPicture::kLoaded;
}
