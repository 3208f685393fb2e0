#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

// Reads bytes that came from outside the program (a picture, a TGA file, a font, a
// resource fork) without ever reading past them. It views bytes it does not own, so it
// lives no longer than they do.
//
// Every read answers nothing when the bytes at hand do not hold it, and then leaves the
// position where it was; each format turns that into its own answer. Offsets and lengths
// are unsigned 64-bit values checked without overflow, so a length read from a file can be
// held against the bytes before anything is made for it.
class ByteReader {
public:
  enum class Order { Big, Little };

  ByteReader() = default;
  ByteReader(const uint8_t* data, uint64_t size) : mData(data), mSize(data ? size : 0) {}
  explicit ByteReader(std::string_view bytes)
      : ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

  uint64_t Size() const { return mSize; }
  uint64_t Position() const { return mPosition; }
  uint64_t Remaining() const { return mSize - mPosition; }
  bool AtEnd() const { return mPosition == mSize; }
  // The bytes from the position on, for a caller that has checked Remaining() and reads a
  // run (rows of pixels) in one go.
  const uint8_t* Here() const { return mData + mPosition; }

  // Whether length bytes from offset (from the start of the view) lie inside it.
  bool Fits(uint64_t offset, uint64_t length) const { return offset <= mSize && length <= mSize - offset; }
  bool Seek(uint64_t offset) {
    if (offset > mSize) return false;
    mPosition = offset;
    return true;
  }
  bool Skip(uint64_t count) {
    if (count > Remaining()) return false;
    mPosition += count;
    return true;
  }
  // Steps over the expected bytes when they follow; false, and no step, otherwise.
  bool Expect(std::string_view expected);
  // The length bytes from offset (from the start of this view) as a view of their own,
  // positioned at its start.
  std::optional<ByteReader> Sub(uint64_t offset, uint64_t length) const;
  // The next count bytes, stepped over.
  std::optional<std::string_view> Bytes(uint64_t count);
  // The length bytes from offset (from the start of the view); the position stays.
  std::optional<std::string_view> BytesAt(uint64_t offset, uint64_t length) const;
  // The next byte, not stepped over.
  std::optional<uint8_t> Peek() const {
    if (mPosition >= mSize) return std::nullopt;
    return mData[mPosition];
  }

  std::optional<uint8_t> U8() {
    if (mPosition >= mSize) return std::nullopt;
    return mData[mPosition++];
  }
  std::optional<uint16_t> U16BE() { return narrowed<uint16_t>(next(2, Order::Big)); }
  std::optional<uint16_t> U16LE() { return narrowed<uint16_t>(next(2, Order::Little)); }
  std::optional<uint32_t> U32BE() { return narrowed<uint32_t>(next(4, Order::Big)); }
  std::optional<uint32_t> U32LE() { return narrowed<uint32_t>(next(4, Order::Little)); }
  std::optional<uint64_t> U64BE() { return next(8, Order::Big); }
  std::optional<uint64_t> U64LE() { return next(8, Order::Little); }
  // A value of 1 to 4 bytes in the order given, for formats that say their order (TIFF)
  // or use odd widths (3-byte sides, offsets); nothing for any other width.
  std::optional<uint32_t> Unsigned(int width, Order order) {
    if (width < 1 || width > 4) return std::nullopt;
    return narrowed<uint32_t>(next(width, order));
  }
  // The same at an offset from the start of the view; the position stays.
  std::optional<uint32_t> UnsignedAt(uint64_t offset, int width, Order order) const {
    if (width < 1 || width > 4 || !Fits(offset, static_cast<uint64_t>(width))) return std::nullopt;
    return static_cast<uint32_t>(valueAt(offset, width, order));
  }

private:
  uint64_t valueAt(uint64_t offset, int width, Order order) const {
    const uint8_t* bytes = mData + offset;
    uint64_t value = 0;
    if (order == Order::Big) {
      for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
    } else {
      for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
    }
    return value;
  }
  std::optional<uint64_t> next(int width, Order order) {
    if (static_cast<uint64_t>(width) > Remaining()) return std::nullopt;
    const uint64_t value = valueAt(mPosition, width, order);
    mPosition += static_cast<uint64_t>(width);
    return value;
  }
  template <typename T>
  static std::optional<T> narrowed(std::optional<uint64_t> value) {
    if (!value) return std::nullopt;
    return static_cast<T>(*value);
  }

  const uint8_t* mData = nullptr;
  uint64_t mSize = 0;
  uint64_t mPosition = 0;
};

}  // namespace fw
