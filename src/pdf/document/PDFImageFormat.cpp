/*
 * Checks image formats and colour spaces against the two known values of each, and turns a colour
 * space into its PDF name. Any other value raises PDFDocumentException carrying the offending
 * number.
 */
#include "pdf/document/PDFImageFormat.h"

#include "pdf/document/PDFDocumentException.h"
#include "pdf/foundation/PDFUtil.h"

namespace PDFImageFormat {

void RequireKnown(int32_t format) {
  if (format != kRawSamples && format != kJPEG)
    throw PDFDocumentException("Invalid image format " + PDFUtil::FStr(format, 3) + ".",
                               PDFDocumentException::kInvalidImageFormat);
}

void RefuseColorSpace(int32_t colorSpace) {
  throw PDFDocumentException("Invalid colorspace " + PDFUtil::FStr(colorSpace, 3) + ".",
                             PDFDocumentException::kInvalidColorSpace);
}

std::string_view ColorSpaceName(int32_t colorSpace) {
  switch (colorSpace) {
    case kDeviceRGB:
      return "DeviceRGB";
    case kDeviceCMYK:
      return "DeviceCMYK";
    default:
      // RefuseColorSpace never returns, so control never leaves the switch without a name.
      RefuseColorSpace(colorSpace);
  }
}

}  // namespace PDFImageFormat
