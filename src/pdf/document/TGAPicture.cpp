#include "pdf/document/TGAPicture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "framework/core/BinaryStream.h"
#include "framework/core/ByteReader.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Picture.h"

namespace {

// The file header, little-endian, as the TGA format lays it out: ID length, colour map
// type, image type, the colour map's first entry, length and entry bits, the origin, the
// sides, pixel depth and descriptor.
constexpr size_t kHeaderSize = 18;
constexpr uint64_t kColorMapFirstEntrySize = 2;
constexpr uint64_t kOriginSize = 4;

constexpr uint8_t kTypeUncompressedTrueColor = 2;
constexpr uint8_t kTypeRunLengthTrueColor = 10;
constexpr uint8_t kColorMapPresent = 1;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr uint8_t kDescriptorTopToBottom = 0x20;

// A packet header with this bit repeats one pixel; without it, raw pixels follow. The low
// seven bits count the pixels less one.
constexpr uint8_t kRunPacket = 0x80;
constexpr uint8_t kPacketCountMask = 0x7F;
constexpr int64_t kMostPixelsPerPacket = 128;

// Uncompressed pixels are read in pieces of whole 3- and 4-byte pixels, so that the file's
// bytes go straight on into the block without a second copy of the whole image.
constexpr int64_t kReadPieceBytes = 12 * 65536;

// Reads the next field of the header, of the field's width; false when the bytes run out.
template <class Field>
bool readField(fw::ByteReader& reader, Field& field) {
  const auto value = reader.Unsigned(sizeof(Field), fw::ByteReader::Order::Little);
  if (value) field = static_cast<Field>(*value);
  return value.has_value();
}

// Decodes the whole run-length packets at the start of data, pixels of kIn bytes (blue,
// green, red, alpha), handing each packet's pixels to the sink, which puts them in place:
// Repeat for a run (one pixel, count times), Copy for raw pixels one after another. A
// packet reaching past the image's last pixel is cut there; one cut off by the data's end
// is left for the data that follows. Answers the bytes taken and advances done. Made for
// each pixel size and sink, so the pixel loops are straight copies.
template <size_t kIn, class Sink>
size_t decodePackets(std::string_view data, int64_t total, int64_t& done, Sink& sink) {
  const auto* in = reinterpret_cast<const uint8_t*>(data.data());
  const size_t end = data.size();
  size_t at = 0;
  while (done < total && at < end) {
    const uint8_t packet = in[at];
    const bool run = (packet & kRunPacket) != 0;
    const int64_t count = std::min<int64_t>((packet & kPacketCountMask) + 1, total - done);
    const size_t pixelBytes = run ? kIn : static_cast<size_t>(count) * kIn;
    if (end - at - 1 < pixelBytes) break;
    const uint8_t* pixel = in + at + 1;
    if (run)
      sink.template Repeat<kIn>(pixel, count);
    else
      sink.template Copy<kIn>(pixel, count);
    at += 1 + pixelBytes;
    done += count;
  }
  return at;
}

// The block's pixels of kOut bytes (red, green, blue, alpha) one after another, the alpha
// dropped when kOut is 3.
template <size_t kOut>
class BlockPixels {
public:
  explicit BlockPixels(uint8_t* next) : mNext(next) {}

  // The loops step a pointer of their own: bytes stored through mNext could be mNext itself
  // as far as the compiler knows, which would have it read back after every pixel.
  template <size_t kIn>
  void Repeat(const uint8_t* pixel, int64_t count) {
    static_assert(kOut <= kIn);
    uint8_t* out = mNext;
    for (int64_t i = 0; i < count; ++i, out += kOut) store(out, pixel);
    mNext = out;
  }
  template <size_t kIn>
  void Copy(const uint8_t* pixels, int64_t count) {
    static_assert(kOut <= kIn);
    uint8_t* out = mNext;
    for (int64_t i = 0; i < count; ++i, pixels += kIn, out += kOut) store(out, pixels);
    mNext = out;
  }

private:
  static void store(uint8_t* to, const uint8_t* from) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    if constexpr (kOut == 4) to[3] = from[3];
  }

  uint8_t* mNext;
};

// The pixels of a picture being filled, reached by the file's rows: a bottom-up file's
// first row is the picture's last.
class PictureRows {
public:
  PictureRows(std::span<uint32_t> pixels, int64_t width, int64_t height, bool bottomUp)
      : mPixels(pixels.data()), mWidth(width), mHeight(height), mBottomUp(bottomUp) {}

  int64_t Width() const { return mWidth; }
  uint32_t* Row(int64_t fileRow) const { return mPixels + (mBottomUp ? mHeight - 1 - fileRow : fileRow) * mWidth; }

private:
  uint32_t* mPixels;
  int64_t mWidth;
  int64_t mHeight;
  bool mBottomUp;
};

// A pixel of the file (blue, green, red, alpha ignored) as the picture holds it.
inline uint32_t opaqueWord(const uint8_t* pixel) {
  return 0xFF000000u | uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]};
}

template <size_t kIn>
void storeRow(const uint8_t* in, uint32_t* out, int64_t width) {
  for (int64_t x = 0; x < width; ++x, in += kIn) out[x] = opaqueWord(in);
}

// The picture's pixels in the file's order: a packet that crosses a row's end goes on at
// the start of the file's next row, wherever the picture holds it.
class RowPixels {
public:
  explicit RowPixels(const PictureRows& rows) : mRows(rows) {}

  template <size_t kIn>
  void Repeat(const uint8_t* pixel, int64_t count) {
    const uint32_t word = opaqueWord(pixel);
    fill(count, [word](uint32_t* out, int64_t pixels) { std::fill_n(out, pixels, word); });
  }
  template <size_t kIn>
  void Copy(const uint8_t* pixels, int64_t count) {
    fill(count, [&pixels](uint32_t* out, int64_t width) {
      storeRow<kIn>(pixels, out, width);
      pixels += static_cast<size_t>(width) * kIn;
    });
  }

private:
  // Hands the next count pixels' places to store, a row's part at a time.
  template <class Store>
  void fill(int64_t count, Store store) {
    for (int64_t left = count; left > 0;) {
      const int64_t pixels = std::min(left, mRows.Width() - mColumn);
      store(mRows.Row(mRow) + mColumn, pixels);
      left -= pixels;
      mColumn += pixels;
      if (mColumn == mRows.Width()) {
        mColumn = 0;
        ++mRow;
      }
    }
  }

  const PictureRows& mRows;
  int64_t mRow = 0;
  int64_t mColumn = 0;
};

// Reads the run-length data piece by piece and decodes each piece as it comes, so no copy
// of the whole file is held; the bytes of a packet cut by a piece's end wait for the next
// piece. decode takes the whole packets at the start of what it is given, answers the bytes
// it took and counts the pixels it filled in done. No image needs more than a packet for
// every single pixel; what follows (the trailer of newer files) is not read.
template <class Decode>
int32_t readRunLengthData(fw::BinaryStream& stream, int64_t total, int64_t dataBytesPerPixel, const int64_t& done,
                          Decode decode) {
  int64_t unread = std::min(std::max<int64_t>(stream.Length() - stream.Position(), 0),
                            total * (1 + dataBytesPerPixel));
  std::string data;
  while (unread > 0 && done < total) {
    const int64_t pieceBytes = std::min(unread, kReadPieceBytes);
    std::string piece = stream.Read(pieceBytes);
    // The file may have shrunk since its length was asked.
    if (static_cast<int64_t>(piece.size()) != pieceBytes) return TGAPicture::kUnreadable;
    unread -= pieceBytes;
    if (data.empty())
      data = std::move(piece);
    else
      data.append(piece);
    data.erase(0, decode(std::string_view(data)));
  }
  return done == total ? TGAPicture::kLoaded : TGAPicture::kUnreadable;
}

// The uncompressed pixels, a piece of whole rows at a time, each row to its place.
int32_t readUncompressedRows(fw::BinaryStream& stream, const PictureRows& rows, int64_t height,
                             int64_t bytesPerPixel) {
  const int64_t width = rows.Width();
  const int64_t rowBytes = width * bytesPerPixel;
  const int64_t piecesRows = std::max<int64_t>(1, kReadPieceBytes / rowBytes);
  for (int64_t row = 0; row < height;) {
    const int64_t pieceRows = std::min<int64_t>(piecesRows, height - row);
    const std::string piece = stream.Read(pieceRows * rowBytes);
    // The file may have shrunk since its length was asked.
    if (static_cast<int64_t>(piece.size()) != pieceRows * rowBytes) return TGAPicture::kUnreadable;
    const auto* in = reinterpret_cast<const uint8_t*>(piece.data());
    for (int64_t i = 0; i < pieceRows; ++i, ++row, in += rowBytes) {
      if (bytesPerPixel == 4)
        storeRow<4>(in, rows.Row(row), width);
      else
        storeRow<3>(in, rows.Row(row), width);
    }
  }
  return TGAPicture::kLoaded;
}

// The run-length packets straight into the picture's rows.
int32_t readRunLengthRows(fw::BinaryStream& stream, const PictureRows& rows, int64_t total,
                          int64_t dataBytesPerPixel) {
  int64_t done = 0;
  RowPixels sink(rows);
  return readRunLengthData(stream, total, dataBytesPerPixel, done, [&](std::string_view data) {
    return dataBytesPerPixel == 4 ? decodePackets<4>(data, total, done, sink)
                                  : decodePackets<3>(data, total, done, sink);
  });
}

}  // namespace

int32_t TGAPicture::readHeader(fw::BinaryStream& stream, uint8_t& imageType, bool& rightToLeft) {
  const std::string headerBytes = stream.Read(kHeaderSize);
  fw::ByteReader header(headerBytes);
  uint8_t idLength = 0, colorMapType = 0, colorMapEntryBits = 0, pixelDepth = 0, descriptor = 0;
  uint16_t colorMapLength = 0, width = 0, height = 0;
  const bool whole = readField(header, idLength) && readField(header, colorMapType) && readField(header, imageType) &&
                     header.Skip(kColorMapFirstEntrySize) && readField(header, colorMapLength) &&
                     readField(header, colorMapEntryBits) && header.Skip(kOriginSize) && readField(header, width) &&
                     readField(header, height) && readField(header, pixelDepth) && readField(header, descriptor);
  if (!whole) return kUnreadable;
  if (imageType != kTypeUncompressedTrueColor && imageType != kTypeRunLengthTrueColor) return kUnsupportedType;

  mWidth = width;
  mHeight = height;
  mBytesPerPixel = pixelDepth / 8;
  mFlipVertical = (descriptor & kDescriptorTopToBottom) == 0;
  rightToLeft = (descriptor & kDescriptorRightToLeft) != 0;
  if (mWidth < 1 || mHeight < 1 || (mBytesPerPixel != 3 && mBytesPerPixel != 4)) return kUnsupportedSize;
  // A few bytes of run-length data can claim gigabytes of pixels.
  if (pixelCount() > kLargestPixelCount) return kUnreadable;

  int64_t skipped = idLength;
  if (colorMapType == kColorMapPresent) {
    const int64_t entryBytes = (int64_t{colorMapEntryBits} + 7) / 8;
    skipped += int64_t{colorMapLength} * entryBytes;
  }
  stream.Position(stream.Position() + skipped);
  return kLoaded;
}

bool TGAPicture::dataCanCover(fw::BinaryStream& stream, uint8_t imageType, int64_t dataBytesPerPixel) const {
  const int64_t remaining = std::max<int64_t>(stream.Length() - stream.Position(), 0);
  if (imageType == kTypeUncompressedTrueColor) return pixelCount() * dataBytesPerPixel <= remaining;
  // Every packet takes its header byte and at least one pixel and yields at most 128 pixels.
  const int64_t fewestPackets = (pixelCount() + kMostPixelsPerPacket - 1) / kMostPixelsPerPacket;
  return fewestPackets * (1 + dataBytesPerPixel) <= remaining;
}

int32_t TGAPicture::open(const fw::FolderItem& file, OpenFile& opened) {
  // Folders, pipes and devices are refused here without waiting on them. The stream is
  // closed on every way out by its owner.
  opened.Stream = file.OpenAsBinaryFile(false);
  if (!opened.Stream) return kCannotOpen;
  return readHeader(*opened.Stream, opened.ImageType, opened.RightToLeft);
}

int32_t TGAPicture::LoadFile(const fw::FolderItem& file, bool dropAlpha) {
  mLoaded = false;
  OpenFile opened;
  const int32_t header = open(file, opened);
  if (header != kLoaded) return header;
  fw::BinaryStream& stream = *opened.Stream;

  const int32_t result = opened.ImageType == kTypeUncompressedTrueColor ? LoadUncompressedTGA(stream, dropAlpha)
                                                                        : LoadCompressedTGA(stream, dropAlpha);
  if (result != kLoaded) return result;
  // Right-to-left files are rare, but read as stored they would show mirrored.
  if (opened.RightToLeft) mirrorRows();
  mLoaded = true;
  return kLoaded;
}

int32_t TGAPicture::LoadPicture(const fw::FolderItem& file, std::shared_ptr<fw::Picture>& picture) {
  mLoaded = false;
  Size(0);
  OpenFile opened;
  const int32_t header = open(file, opened);
  if (header != kLoaded) return header;
  fw::BinaryStream& stream = *opened.Stream;
  const uint8_t imageType = opened.ImageType;
  // The header's claim is held against the file before the picture is made for it.
  if (!dataCanCover(stream, imageType, mBytesPerPixel)) return kUnreadable;

  int32_t result = kUnreadable;
  std::shared_ptr<fw::Picture> filled =
      fw::NewPictureFilledBy(mWidth, mHeight, [&](std::span<uint32_t> pixels) {
        const PictureRows rows(pixels, mWidth, mHeight, mFlipVertical);
        result = imageType == kTypeUncompressedTrueColor
                     ? readUncompressedRows(stream, rows, mHeight, mBytesPerPixel)
                     : readRunLengthRows(stream, rows, pixelCount(), mBytesPerPixel);
        if (result != kLoaded) return false;
        if (opened.RightToLeft) {
          for (int64_t row = 0; row < mHeight; ++row) std::reverse(rows.Row(row), rows.Row(row) + mWidth);
        }
        return true;
      });
  // A picture that cannot be held is data that cannot be read, like any other.
  if (!filled) return result == kLoaded ? kUnreadable : result;
  picture = std::move(filled);
  return kLoaded;
}

int32_t TGAPicture::LoadUncompressedTGA(fw::BinaryStream& stream, bool dropAlpha) {
  mInRGBOrder = false;
  const int32_t fileBytesPerPixel = mBytesPerPixel;
  if (dropAlpha && mBytesPerPixel == 4) mBytesPerPixel = 3;
  // The header's claim is held against the file before the block is made for it.
  if (!dataCanCover(stream, kTypeUncompressedTrueColor, fileBytesPerPixel)) return kUnreadable;
  if (!allocatePixels()) return kUnreadable;

  uint8_t* out = Data();
  const int64_t piecePixels = kReadPieceBytes / fileBytesPerPixel;
  for (int64_t pixelsLeft = pixelCount(); pixelsLeft > 0;) {
    const int64_t pixels = std::min(pixelsLeft, piecePixels);
    const int64_t pieceBytes = pixels * fileBytesPerPixel;
    const std::string piece = stream.Read(pieceBytes);
    // The file may have shrunk since its length was asked.
    if (static_cast<int64_t>(piece.size()) != pieceBytes) return kUnreadable;
    const auto* in = reinterpret_cast<const uint8_t*>(piece.data());
    if (fileBytesPerPixel == mBytesPerPixel) {
      std::memcpy(out, in, piece.size());
      out += piece.size();
    } else {
      for (int64_t i = 0; i < pixels; ++i, in += fileBytesPerPixel, out += mBytesPerPixel) std::memcpy(out, in, 3);
    }
    pixelsLeft -= pixels;
  }
  return kLoaded;
}

int32_t TGAPicture::LoadCompressedTGA(fw::BinaryStream& stream, bool dropAlpha) {
  const int64_t dataBytesPerPixel = mBytesPerPixel;
  if (dropAlpha) mBytesPerPixel = 3;
  // Data too short for the image is known before anything is allocated for it.
  if (!dataCanCover(stream, kTypeRunLengthTrueColor, dataBytesPerPixel)) return kUnreadable;
  if (!allocatePixels()) return kUnreadable;
  mDecodedPixels = 0;
  mInRGBOrder = true;

  const int32_t result =
      readRunLengthData(stream, pixelCount(), dataBytesPerPixel, mDecodedPixels, [&](std::string_view data) {
        return dataBytesPerPixel == 4 ? LoadCompressed32BitData(data, dropAlpha) : LoadCompressed24BitData(data);
      });
  stream.Close();
  return result;
}

size_t TGAPicture::LoadCompressed24BitData(std::string_view data) {
  BlockPixels<3> sink(Data() + mDecodedPixels * 3);
  return decodePackets<3>(data, pixelCount(), mDecodedPixels, sink);
}

size_t TGAPicture::LoadCompressed32BitData(std::string_view data, bool dropAlpha) {
  if (dropAlpha) {
    BlockPixels<3> sink(Data() + mDecodedPixels * 3);
    return decodePackets<4>(data, pixelCount(), mDecodedPixels, sink);
  }
  BlockPixels<4> sink(Data() + mDecodedPixels * 4);
  return decodePackets<4>(data, pixelCount(), mDecodedPixels, sink);
}

bool TGAPicture::allocatePixels() {
  Size(0);
  try {
    Size(pixelCount() * mBytesPerPixel);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TGAPicture::mirrorRows() {
  const auto pixelBytes = static_cast<size_t>(mBytesPerPixel);
  const auto rowBytes = static_cast<size_t>(mWidth) * pixelBytes;
  for (int32_t row = 0; row < mHeight; ++row) {
    uint8_t* left = Data() + static_cast<size_t>(row) * rowBytes;
    uint8_t* right = left + rowBytes - pixelBytes;
    for (; left < right; left += pixelBytes, right -= pixelBytes) std::swap_ranges(left, left + pixelBytes, right);
  }
}

void TGAPicture::SwapRedAndBlueBytes() {
  if (mBytesPerPixel >= 1) {
    uint8_t* bytes = Data();
    for (int64_t at = 0; at + 2 < Size(); at += mBytesPerPixel) std::swap(bytes[at], bytes[at + 2]);
  }
  mInRGBOrder = !mInRGBOrder;
}

fw::Color TGAPicture::Pixel(int32_t x, int32_t y) const {
  if (!mLoaded || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return fw::Color{};
  const int64_t row = mFlipVertical ? mHeight - 1 - y : y;
  const int64_t offset = (row * mWidth + x) * mBytesPerPixel;
  if (offset + 3 > Size()) return fw::Color{};
  const uint8_t* pixel = Data() + offset;
  return mInRGBOrder ? fw::Color::RGB(pixel[0], pixel[1], pixel[2]) : fw::Color::RGB(pixel[2], pixel[1], pixel[0]);
}

std::shared_ptr<const fw::MemoryBlock> TGAPicture::GetBGRMemoryBlock() const {
  return HasAlphaChannel() ? Get32BitBGRMemoryBlock() : Get24BitBGRMemoryBlock();
}

std::shared_ptr<const fw::MemoryBlock> TGAPicture::Get24BitBGRMemoryBlock() const { return swappedCopy(3); }

std::shared_ptr<const fw::MemoryBlock> TGAPicture::Get32BitBGRMemoryBlock() const { return swappedCopy(4); }

std::shared_ptr<const fw::MemoryBlock> TGAPicture::swappedCopy(int32_t step) const {
  // Not owned by the answer: the object itself, already in the asked order.
  if (!mInRGBOrder) return std::shared_ptr<const fw::MemoryBlock>(std::shared_ptr<const fw::MemoryBlock>(), this);
  try {
    auto copy = std::make_shared<fw::MemoryBlock>(
        std::string_view(reinterpret_cast<const char*>(Data()), static_cast<size_t>(Size())));
    uint8_t* bytes = copy->Data();
    for (int64_t at = 0; at + 2 < copy->Size(); at += step) std::swap(bytes[at], bytes[at + 2]);
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
