#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

// Reads binary PPM (P6) with samples of one byte, the picture store's own format, straight
// into 32-bit pixels. Every read is checked against the bytes at hand, and the picture's
// size against the data before anything is allocated.
class PPMReader {
public:
  enum class Result { Read, NotMine, Broken };

  // The largest picture accepted, in bytes of decoded pixels.
  explicit PPMReader(int64_t largestImageBytes) : mLargestImageBytes(largestImageBytes) {}

  // NotMine for anything but a P6 file with a maximum sample value of 255 (another
  // reader may know it); Broken for such a file that is cut short or malformed.
  Result Read(std::string_view bytes, QImage& image) const;

private:
  int64_t mLargestImageBytes;
};

}  // namespace fw
