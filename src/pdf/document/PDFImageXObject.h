#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/document/PDFXObject.h"

class PDFImage;

// One page image written as an image XObject: pixel size, colour space, 8 bits per
// component, the DCT filter for JPEG data, and the data as the stream.
// The image refers back to its XObject; ClearReferences_ breaks that cycle.
class PDFImageXObject : public PDFXObject {
public:
  // width and height are the picture's size in pixels.
  PDFImageXObject(std::shared_ptr<PDFImage> image, int32_t width, int32_t height);

protected:
  // Asks the image for its format, then its colour space, then its data. A format other
  // than 0 and 1 raises kInvalidImageFormat, a colour space other than 0 and 1
  // kInvalidColorSpace. The DCT filter is declared only for format 1 data that really is
  // JPEG: an image that could not make its JPEG data hands over raw samples instead.
  std::string Event_GetPDFCode() override;
  void Event_ClearReferences() override;
  // Another image XObject of the same pixel size whose image matches this one's (or both
  // without an image).
  bool Event_DoesMatch(const std::shared_ptr<PDFXObject>& other) override;

  std::shared_ptr<PDFImage> mImage;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};
