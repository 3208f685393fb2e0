#pragma once

#include <cstdint>
#include <memory>
#include <string>

// An image on a page as its image XObject sees it: where and how large it is drawn, how
// its data is encoded (0 raw 8-bit RGB samples, 1 JPEG), the data itself, and whether
// another image can be drawn from the same XObject.
class PDFImage {
public:
  virtual ~PDFImage() = default;

  virtual double Left() = 0;
  virtual void Left(double) = 0;
  virtual double Top() = 0;
  virtual void Top(double) = 0;
  virtual double DisplayWidth() = 0;
  virtual void DisplayWidth(double) = 0;
  virtual double DisplayHeight() = 0;
  virtual void DisplayHeight(double) = 0;
  virtual int32_t ImageFormat() = 0;
  virtual void ImageFormat(int32_t) = 0;
  // The bytes of the image's stream, exactly as they go into the file.
  virtual std::string ImageData_() = 0;
  virtual bool Matches_(const std::shared_ptr<PDFImage>& other) = 0;
};
