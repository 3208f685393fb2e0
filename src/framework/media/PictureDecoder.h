#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace fw {

class Picture;

// The decode of one picture file's bytes: format by content, the header's size and memory
// checked before any decoder sees the pixels, EXIF turn, a reduced JPEG and a row-by-row
// PNG where a box is given. The picture helper process runs exactly this for every outside
// file, and so do the program's own reads of its own pictures, the tests and the fuzzers.
class PictureDecoder {
public:
  // The box a picture is decoded to fit, where it is read for one.
  struct FitBox {
    int32_t Width;
    int32_t Height;
  };

  // Answers whether the decode may take `memory` bytes at its peak (the file's bytes among
  // them), as its header lets estimate it; asked once, after the header is read and before
  // any pixel is decoded. A decode refused its memory answers nothing.
  using MemoryGrant = std::function<bool(int64_t memory)>;

  // The picture in the bytes, upright as its camera tagged it; nullptr for anything that
  // is not a complete picture of a known format, for one whose header claims more than the
  // picture limits allow, and where `grant` refuses. With `storeFormatOnly`, only the
  // store's own PPM is read, without any of Qt's decoders.
  static std::shared_ptr<Picture> Decode(std::string_view bytes, std::optional<FitBox> box,
                                         const MemoryGrant& grant, bool storeFormatOnly = false);
};

}  // namespace fw
