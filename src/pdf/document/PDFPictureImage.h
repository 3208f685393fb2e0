#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "pdf/document/PDFImageBase.h"

namespace fw {
class FolderItem;
class Picture;
}  // namespace fw

// A framework picture placed on a page. Its data is the picture as JPEG (format 1) or as
// raw 8-bit RGB samples (format 0); it is always RGB, so only colour space 0 is accepted.
//
// A display size not above 0 draws the picture one unit per pixel in that direction.
// Pictures on one page that show the same Picture object at the same stored display size
// share one image XObject.
class PDFPictureImage : public PDFImageBase {
public:
  // The image format starts at 0, raw samples. The picture may be none.
  PDFPictureImage(std::shared_ptr<fw::Picture> pic, double left, double top, double displayWidth,
                  double displayHeight);

  // The picture shown; none draws nothing and adds no XObject.
  std::shared_ptr<fw::Picture> Image;

  // Replaces Image by a new picture of a TGA file's pixels (true colour, uncompressed or
  // run-length, 24 or 32 bits; alpha is not kept) and answers 0. Otherwise Image stays as
  // it was and the answer is TGAPicture's code: 1 the file cannot be opened, 2 it is cut
  // short, claims more pixels than a picture may have or its pixels cannot be held, 3 it is
  // not of true colour, 4 its size or depth is not supported.
  int32_t LoadTGA(const fw::FolderItem& file);

protected:
  std::shared_ptr<PDFVector> Event_GetPointBottomLeft() override;
  std::shared_ptr<PDFVector> Event_GetPointBottomRight() override;
  std::shared_ptr<PDFVector> Event_GetPointCenter() override;
  std::shared_ptr<PDFVector> Event_GetPointTopLeft() override;
  std::shared_ptr<PDFVector> Event_GetPointTopRight() override;
  // Makes an XObject for the picture, or takes an equal one the page holds already. A
  // picture without pixels raises PDFDocumentException kNoPixels.
  void Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                        bool embedFonts) override;
  // JPEG data that cannot be made (no temporary file, encoder failure) falls back to raw
  // samples; the XObject sees that the bytes are no JPEG and declares no filter.
  // Raises kInvalidImageFormat for a format other than 0 and 1, and kInvalidColorSpace for
  // a colour space other than 0, which would declare CMYK over RGB samples.
  std::string Event_GetImageData() override;
  // Raises kInvalidPlacement for a placement with a number that is not finite or beyond what
  // readers take (PDFUtil::IsWritableNumber).
  std::string Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                               const std::shared_ptr<PDFGraphicsState>& state) override;
  double Event_GetObjectHeight() override;
  double Event_GetObjectLeft() override;
  double Event_GetObjectTop() override;
  double Event_GetObjectWidth() override;
  // Same class, same stored display size, same Picture object (two none pictures count
  // as the same).
  bool Event_Matches(const std::shared_ptr<PDFImage>& other) override;

  // The raw samples of the picture: R, G, B per pixel, rows from the top, no padding.
  virtual std::string CreateMemoryblockWithBitmapData();

private:
  // The width and height the picture is drawn at.
  double effectiveWidth();
  double effectiveHeight();
  // The picture as a JPEG file, or empty when no file could be written and read back.
  std::string jpegData();
  // The index of the XObject in the page's list, -1 when it is not there.
  double xobjectIndex(const PDFXObjectList& xobjects) const;

  // Where the XObject stood in the page's list when it was found or appended.
  size_t mXObjectPosition = 0;
};
