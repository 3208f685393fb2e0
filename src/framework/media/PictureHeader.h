#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace fw {

// What a picture file is and what size it claims, read from its first bytes and its header
// alone, before a decoder sets up anything for it. Every read is bounded by the bytes at
// hand; a header cut short or out of shape answers nothing.
class PictureHeader {
public:
  enum class Format { None, JPEG, PNG, GIF, BMP, TIFF, WebP, Netpbm };

  // The bytes Identify needs from the start of a file.
  static constexpr size_t kIdentifyBytes = 12;

  struct Size {
    int64_t Width = 0;
    int64_t Height = 0;
    // Saturates: two 32-bit sides of a PNG header overflow 64 bits.
    int64_t Pixels() const {
      if (Width <= 0 || Height <= 0) return 0;
      if (Width > std::numeric_limits<int64_t>::max() / Height)
        return std::numeric_limits<int64_t>::max();
      return Width * Height;
    }
  };

  // The format whose signature the file starts with; None for anything else (TGA, XPM,
  // text, ...), however the file is named.
  static Format Identify(std::string_view firstBytes);

  // The size the header declares: JPEG's frame, PNG's IHDR, GIF's logical screen and first
  // frame (whichever reaches further), BMP's info header, TIFF's first directory, WebP's
  // VP8, VP8L or VP8X header, Netpbm's text header. Nothing when the header is cut short,
  // malformed, or declares a side of 0.
  static std::optional<Size> DeclaredSize(Format format, std::string_view bytes);

  // The name Qt's image reader knows the format by.
  static const char* ReaderFormat(Format format);
};

}  // namespace fw
