#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

// A JPEG's header as libjpeg itself reads it (jpeg_read_header, the call Qt's JPEG reader
// makes on the same library), so that what is budgeted is what the decoder will make: a
// walk of our own could be led to one frame while libjpeg, which skips stray bytes between
// segments, finds another. Besides, the two walks of the file's markers that libjpeg's
// header does not tell: whether the file is whole, and how many scans it may hold.
class JPEGHeader {
public:
  int64_t Width = 0;
  int64_t Height = 0;
  int32_t Components = 0;
  // Progressive, or sequential with components in separate scans: libjpeg then keeps the
  // coefficients of the whole image until the last scan, whatever scale it outputs at.
  bool MultiScan = false;
  // The bytes of that coefficient buffer as libjpeg sizes it (each component's blocks
  // rounded up to its sampling, 64 coefficients of 2 bytes a block); 0 where it keeps none.
  int64_t CoefficientBytes = 0;
  // The blocks of all components together: what one scan walks at the most.
  int64_t Blocks = 0;

  // Nothing where libjpeg refuses the header, or finds no frame before the file ends.
  static std::optional<JPEGHeader> Read(std::string_view bytes);

  // libjpeg decodes a file that is cut short without complaint, filling the missing part
  // with grey. A complete file has its end-of-image marker after the first scan.
  static bool IsComplete(std::string_view bytes);

  // At least as many scans as libjpeg can find in the file: every scan libjpeg starts is
  // a start-of-scan code right after a marker byte, so all such pairs are counted wherever
  // they lie (a thumbnail's or a stray one too, which only ever counts more).
  static int64_t MostScans(std::string_view bytes);
};

}  // namespace fw
