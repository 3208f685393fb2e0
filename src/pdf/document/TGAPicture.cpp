#include "pdf/document/TGAPicture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "framework/core/BinaryStream.h"
#include "framework/core/FolderItem.h"

namespace {

// The file header, little-endian, as the TGA format lays it out.
constexpr size_t kHeaderSize = 18;
constexpr size_t kIDLengthOffset = 0;
constexpr size_t kColorMapTypeOffset = 1;
constexpr size_t kImageTypeOffset = 2;
constexpr size_t kColorMapLengthOffset = 5;
constexpr size_t kColorMapEntryBitsOffset = 7;
constexpr size_t kWidthOffset = 12;
constexpr size_t kHeightOffset = 14;
constexpr size_t kPixelDepthOffset = 16;
constexpr size_t kDescriptorOffset = 17;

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

// The fields of the 18 header bytes, each read from its own offset.
class HeaderFields {
public:
  explicit HeaderFields(std::string_view bytes) : mBytes(bytes) {}

  uint8_t Byte(size_t offset) const { return offset < mBytes.size() ? static_cast<uint8_t>(mBytes[offset]) : 0; }
  uint16_t UInt16(size_t offset) const { return static_cast<uint16_t>(Byte(offset) | Byte(offset + 1) << 8); }

private:
  std::string_view mBytes;
};

// One pixel of the file (blue, green, red, alpha) stored as red, green, blue (, alpha).
inline void storeAsRGB(uint8_t* out, const uint8_t* in, bool withAlpha) {
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
  if (withAlpha) out[3] = in[3];
}

}  // namespace

int32_t TGAPicture::LoadFile(const fw::FolderItem& file, bool dropAlpha) {
  mLoaded = false;
  // Folders, pipes and devices are refused here without waiting on them. The stream is
  // closed on every way out by its owner.
  const std::shared_ptr<fw::BinaryStream> stream = file.OpenAsBinaryFile(false);
  if (!stream) return kCannotOpen;

  const std::string headerBytes = stream->Read(kHeaderSize);
  if (headerBytes.size() != kHeaderSize) return kUnreadable;
  const HeaderFields header(headerBytes);
  const uint8_t imageType = header.Byte(kImageTypeOffset);
  if (imageType != kTypeUncompressedTrueColor && imageType != kTypeRunLengthTrueColor) return kUnsupportedType;

  mWidth = header.UInt16(kWidthOffset);
  mHeight = header.UInt16(kHeightOffset);
  mBytesPerPixel = header.Byte(kPixelDepthOffset) / 8;
  const uint8_t descriptor = header.Byte(kDescriptorOffset);
  mFlipVertical = (descriptor & kDescriptorTopToBottom) == 0;
  if (mWidth < 1 || mHeight < 1 || (mBytesPerPixel != 3 && mBytesPerPixel != 4)) return kUnsupportedSize;

  int64_t skipped = header.Byte(kIDLengthOffset);
  if (header.Byte(kColorMapTypeOffset) == kColorMapPresent) {
    const int64_t entryBytes = (int64_t{header.Byte(kColorMapEntryBitsOffset)} + 7) / 8;
    skipped += int64_t{header.UInt16(kColorMapLengthOffset)} * entryBytes;
  }
  stream->Position(stream->Position() + skipped);

  const int32_t result = imageType == kTypeUncompressedTrueColor ? LoadUncompressedTGA(*stream, dropAlpha)
                                                                 : LoadCompressedTGA(*stream, dropAlpha);
  if (result != kLoaded) return result;
  // Right-to-left files are rare, but read as stored they would show mirrored.
  if ((descriptor & kDescriptorRightToLeft) != 0) mirrorRows();
  mLoaded = true;
  return kLoaded;
}

int32_t TGAPicture::LoadUncompressedTGA(fw::BinaryStream& stream, bool dropAlpha) {
  mInRGBOrder = false;
  const int32_t fileBytesPerPixel = mBytesPerPixel;
  if (dropAlpha && mBytesPerPixel == 4) mBytesPerPixel = 3;
  const int64_t needed = pixelCount() * fileBytesPerPixel;
  // The header's claim is held against the file before the block is made for it.
  if (needed > stream.Length() - stream.Position()) return kUnreadable;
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
  const int64_t storedBytesPerPixel = dropAlpha ? 3 : mBytesPerPixel;
  if (pixelCount() * storedBytesPerPixel > kLargestImageBytes) return kUnreadable;
  // Every packet takes its header byte and at least one pixel and yields at most 128 pixels,
  // so data too short for the image is known before anything is allocated for it.
  const int64_t remaining = std::max<int64_t>(stream.Length() - stream.Position(), 0);
  const int64_t fewestPackets = (pixelCount() + kMostPixelsPerPacket - 1) / kMostPixelsPerPacket;
  if (fewestPackets * (1 + dataBytesPerPixel) > remaining) return kUnreadable;
  // No image needs more than a packet for every single pixel; what follows (the trailer of
  // newer files) is no pixel data.
  const int64_t useful = std::min(remaining, pixelCount() * (1 + dataBytesPerPixel));
  const std::string data = stream.Read(useful);
  stream.Close();
  if (static_cast<int64_t>(data.size()) != useful) return kUnreadable;

  const bool complete = mBytesPerPixel == 4 ? LoadCompressed32BitData(data, dropAlpha) : LoadCompressed24BitData(data);
  mInRGBOrder = true;
  return complete ? kLoaded : kUnreadable;
}

bool TGAPicture::LoadCompressed24BitData(std::string_view data) { return decodeRunLength(data, 3); }

bool TGAPicture::LoadCompressed32BitData(std::string_view data, bool dropAlpha) {
  if (dropAlpha) mBytesPerPixel = 3;
  return decodeRunLength(data, 4);
}

bool TGAPicture::decodeRunLength(std::string_view data, int32_t dataBytesPerPixel) {
  if (!allocatePixels()) return false;
  const auto* in = reinterpret_cast<const uint8_t*>(data.data());
  const size_t end = data.size();
  const auto step = static_cast<size_t>(dataBytesPerPixel);
  const auto stored = static_cast<size_t>(mBytesPerPixel);
  const bool withAlpha = mBytesPerPixel == 4;
  uint8_t* out = Data();
  const int64_t total = pixelCount();
  int64_t done = 0;
  size_t at = 0;
  while (done < total && at < end) {
    const uint8_t packet = in[at++];
    // A packet reaching past the image's last pixel is cut there.
    const int64_t count = std::min<int64_t>((packet & kPacketCountMask) + 1, total - done);
    if ((packet & kRunPacket) != 0) {
      if (end - at < step) break;
      for (int64_t i = 0; i < count; ++i, out += stored) storeAsRGB(out, in + at, withAlpha);
      at += step;
      done += count;
    } else {
      const int64_t present = std::min<int64_t>(count, static_cast<int64_t>((end - at) / step));
      for (int64_t i = 0; i < present; ++i, at += step, out += stored) storeAsRGB(out, in + at, withAlpha);
      done += present;
      if (present < count) break;
    }
  }
  return done == total;
}

bool TGAPicture::allocatePixels() {
  Size(0);
  const int64_t bytes = pixelCount() * mBytesPerPixel;
  if (bytes > kLargestImageBytes) return false;
  Size(bytes);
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
