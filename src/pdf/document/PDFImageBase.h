#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/document/PDFImage.h"
#include "pdf/foundation/PDFContentBase.h"

class PDFImageXObject;

// The base of the images on a page: position, display size and data format, and the link
// to the image XObject that draws the image in the file being written. Where the pixels
// come from is the subclass's business: it supplies the data and the sameness test
// through Event_GetImageData and Event_Matches.
//
// Images are shared objects (make them with std::make_shared): while a write list is
// built an image hands itself to the XObject made for it, and that XObject and the image
// refer to each other until the write clears its objects.
class PDFImageBase : public PDFContentBase, public PDFImage, public std::enable_shared_from_this<PDFImageBase> {
public:
  // Values are stored as given: a size not above 0 means "the size of the pixels" to the
  // subclass, and a format other than 0 and 1 is refused only when the data is written.
  double Left() override;
  void Left(double left) override;
  double Top() override;
  void Top(double top) override;
  double DisplayWidth() override;
  void DisplayWidth(double width) override;
  double DisplayHeight() override;
  void DisplayHeight(double height) override;
  int32_t ImageFormat() override;
  void ImageFormat(int32_t format) override;
  std::string ImageData_() override;
  bool Matches_(const std::shared_ptr<PDFImage>& other) override;

protected:
  // The image format starts at 0, raw samples.
  PDFImageBase(double left, double top, double displayWidth, double displayHeight);

  void Event_AdjustLeftEvent(double distance) override;
  void Event_AdjustTopEvent(double distance) override;
  // Only the link to the XObject goes; the XObject drops its link back itself.
  void Event_ClearReferences() override;

  // The bytes of the image's stream; "" here.
  virtual std::string Event_GetImageData();
  // Whether the other image can be drawn from this one's XObject; false here.
  virtual bool Event_Matches(const std::shared_ptr<PDFImage>& other);

  double mLeft = 0.0;
  double mTop = 0.0;
  double mDisplayWidth = 0.0;
  double mDisplayHeight = 0.0;
  int32_t mImageFormat = 0;
  std::shared_ptr<PDFImageXObject> mXObject;
};
