#pragma once

#include <cstdint>
#include <string_view>

// The image formats and colour spaces of page images, and the errors for any other value.
// The image XObject and the picture image check them by these same functions.
namespace PDFImageFormat {

// Raw samples: 8 bits each of red, green and blue per pixel, rows from the top.
constexpr int32_t kRawSamples = 0;
// A complete JPEG file, written with the DCT filter.
constexpr int32_t kJPEG = 1;

constexpr int32_t kDeviceRGB = 0;
constexpr int32_t kDeviceCMYK = 1;

// Raises PDFDocumentException kInvalidImageFormat for a format other than the two above.
void RequireKnown(int32_t format);
// Raises PDFDocumentException kInvalidColorSpace naming the colour space.
[[noreturn]] void RefuseColorSpace(int32_t colorSpace);
// "DeviceRGB" or "DeviceCMYK"; any other colour space is refused.
std::string_view ColorSpaceName(int32_t colorSpace);

}  // namespace PDFImageFormat
