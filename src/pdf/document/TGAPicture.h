#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/core/MemoryBlock.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"

namespace fw {
class BinaryStream;
class FolderItem;
}  // namespace fw

// A TGA file of true colour (uncompressed or run-length encoded, 24 or 32 bits per pixel)
// read into memory. The block's own bytes are the pixels: Width() x Height() pixels of
// mBytesPerPixel bytes, no gaps, rows in the file's order, pixels left to right.
// Uncompressed files keep the file's blue, green, red (, alpha) order; run-length files are
// stored red, green, blue (, alpha).
//
// Everything the header claims is checked against the file before anything is allocated:
// a file whose data cannot cover the image it declares is refused, and so is one claiming
// more pixels than any picture may have (fw::Picture::kLargestWholePixels).
class TGAPicture : public fw::MemoryBlock {
public:
  // The answers of LoadFile.
  static constexpr int32_t kLoaded = 0;
  static constexpr int32_t kCannotOpen = 1;
  // The header or the pixel data is cut short or cannot be read, the image has more than
  // kLargestPixelCount pixels, or the memory for them cannot be had.
  static constexpr int32_t kUnreadable = 2;
  static constexpr int32_t kUnsupportedType = 3;
  static constexpr int32_t kUnsupportedSize = 4;

  // The most pixels read: those of the largest picture of any other format.
  static constexpr int64_t kLargestPixelCount = fw::Picture::kLargestWholePixels;

  TGAPicture() = default;

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  bool HasAlphaChannel() const { return mBytesPerPixel == 4; }
  bool InRGBOrder() const { return mInRGBOrder; }
  // True when the stored rows run from the bottom of the image to its top.
  bool FlipVertical() const { return mFlipVertical; }

  // With dropAlpha a 32-bit file is stored as 24 bits. Answers one of the codes above. The
  // header fields keep what was read even when the answer is kUnsupportedSize or
  // kUnreadable; the pixels are meaningful only after kLoaded.
  int32_t LoadFile(const fw::FolderItem& file, bool dropAlpha);

  // Reads the file as LoadFile does (alpha dropped), but straight into a new picture,
  // top row first: the pixels are decoded once, into the picture, and this block stays
  // empty. Answers one of the codes above; picture is set only for kLoaded.
  int32_t LoadPicture(const fw::FolderItem& file, std::shared_ptr<fw::Picture>& picture);

  // Exchanges the first and third byte of every stored pixel and inverts InRGBOrder.
  void SwapRedAndBlueBytes();

  // The colour at x, y, with y = 0 the top row whatever the row order. Black outside the
  // image and on a picture whose last load failed.
  fw::Color Pixel(int32_t x, int32_t y) const;

protected:
  // Each answers kLoaded or kUnreadable; the stream stands at the first byte of the pixel data.
  int32_t LoadUncompressedTGA(fw::BinaryStream& stream, bool dropAlpha);
  int32_t LoadCompressedTGA(fw::BinaryStream& stream, bool dropAlpha);
  // Decode the whole run-length packets at the start of data into the block (sized and
  // zeroed by LoadCompressedTGA) as red, green, blue (, alpha), after the pixels decoded so
  // far; answer the bytes taken. A packet cut off by the data's end is left for the data that
  // follows; packets beyond the image's last pixel are not decoded. With dropAlpha the block
  // holds 3 bytes per pixel.
  size_t LoadCompressed24BitData(std::string_view data);
  size_t LoadCompressed32BitData(std::string_view data, bool dropAlpha);

  // The pixels in blue, green, red (, alpha) order: this object itself when it is stored so
  // (the answer then does not own it and is valid as long as this object), else a new copy
  // with red and blue exchanged. nullptr when the copy cannot be allocated.
  std::shared_ptr<const fw::MemoryBlock> GetBGRMemoryBlock() const;
  std::shared_ptr<const fw::MemoryBlock> Get24BitBGRMemoryBlock() const;
  std::shared_ptr<const fw::MemoryBlock> Get32BitBGRMemoryBlock() const;

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mBytesPerPixel = 0;
  bool mInRGBOrder = false;
  bool mFlipVertical = false;

private:
  // A file opened and its header read: the stream then stands at the pixel data.
  struct OpenFile {
    std::shared_ptr<fw::BinaryStream> Stream;
    uint8_t ImageType = 0;
    bool RightToLeft = false;
  };

  int64_t pixelCount() const { return int64_t{mWidth} * mHeight; }
  // Opens the file and reads its header into the fields; answers kLoaded or the code of
  // the fault.
  int32_t open(const fw::FolderItem& file, OpenFile& opened);
  // Reads the 18 header bytes into the fields and leaves the stream at the pixel data;
  // answers kLoaded or the code of the header's fault.
  int32_t readHeader(fw::BinaryStream& stream, uint8_t& imageType, bool& rightToLeft);
  // Whether the bytes left in the stream can hold the pixels the header claims.
  bool dataCanCover(fw::BinaryStream& stream, uint8_t imageType, int64_t dataBytesPerPixel) const;
  // Sizes the block to the image, every byte 0; False (and an empty block) when the memory
  // cannot be had.
  bool allocatePixels();
  // Puts the pixels of every row into left-to-right order, for files stored right to left.
  void mirrorRows();
  std::shared_ptr<const fw::MemoryBlock> swappedCopy(int32_t step) const;

  // Only a successful load makes the pixels readable.
  bool mLoaded = false;
  // The pixels that the run-length packets read so far have filled.
  int64_t mDecodedPixels = 0;
};
