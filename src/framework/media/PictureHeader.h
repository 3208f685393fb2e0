#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

class QIODevice;

namespace fw {

// What a picture file is and what size it claims, read before any pixel is decoded or its
// picture allocated. The size is the one the decoder itself reads: libjpeg's own header
// read for JPEG, and for the other formats the header read of Qt's reader that decodes
// them (a walk of our own beside the decoder's could be led to another size). Every read
// is bounded by the bytes at hand; a header cut short or out of shape answers nothing.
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

  // The size the decoder reads from the header: JPEG's frame as libjpeg finds it, TIFF's
  // first directory as libtiff takes it, and so on; for GIF whichever of its logical screen
  // and first frame reaches further. Nothing when the header is cut short, malformed, or
  // declares a side of 0, and for a PNG any of whose chunks up to its end claims more bytes
  // than the file holds (libpng would allocate what the chunk claims).
  static std::optional<Size> DeclaredSize(Format format, std::string_view bytes);

  // Whether the file holds the whole picture its header declares, where the format's
  // decoder would draw what it has of a file cut short and make up the rest (JPEG, GIF,
  // BMP). The other decoders refuse such a file themselves: true for them.
  static bool IsComplete(Format format, std::string_view bytes);

  // The memory a decode of the file takes at its peak, estimated from its header as the
  // decoder reads it: the file's bytes, the decoded picture in the layout the decoder names
  // for it (Qt's reader decodes a 16-bit file to 8 bytes a pixel, a float TIFF to 16) and
  // one converted copy of it, and for a JPEG that libjpeg decodes in several scans the
  // coefficients of the whole image as libjpeg sizes them, which it keeps whatever scale
  // it outputs at. A JPEG output at `reduced` (see JPEGReducedSize) counts that picture
  // instead of its own size; a PNG reduced to it while its rows are read (PNGReducedReader)
  // counts that picture and a few rows. Nothing where DeclaredSize answers nothing.
  // Saturates rather than overflows.
  static std::optional<int64_t> DecodeMemory(Format format, std::string_view bytes,
                                             std::optional<Size> reduced = std::nullopt);

  // The size a JPEG of `declared` is output at by libjpeg when Qt's reader is asked for
  // `wanted` (no larger): the smallest of its eighths that still covers it.
  static Size JPEGReducedSize(Size declared, Size wanted);

  // The name Qt's image reader knows the format by.
  static const char* ReaderFormat(Format format);

  // The file's bytes as Qt's reader for the format is handed them, open for reading and
  // read where they lie: a PNG without its text chunks (PNGWithoutTexts), any other format
  // whole. Nothing for a PNG any of whose chunks up to its end claims more bytes than the
  // file holds. The bytes must outlive the device.
  static std::unique_ptr<QIODevice> ReaderInput(Format format, std::string_view bytes);
};

}  // namespace fw
