#pragma once

#include <cstddef>
#include <string_view>

// The PNG file's signature and chunk layout, named once for the readers of its header.
namespace fw::png {

constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
constexpr std::string_view kImageHeader = "IHDR";
constexpr std::string_view kImageEnd = "IEND";
constexpr std::string_view kExif = "eXIf";
constexpr std::string_view kText = "tEXt";
constexpr std::string_view kCompressedText = "zTXt";
constexpr std::string_view kInternationalText = "iTXt";
// A chunk's length and type come before its data; its check sum follows it.
constexpr size_t kChunkHead = 8;
constexpr size_t kChunkFrame = kChunkHead + 4;
constexpr size_t kImageHeaderLength = 13;
// In the image header's data: the sides (4 bytes each), bit depth, colour type,
// compression, filter, interlace method.
constexpr size_t kBitDepthAt = 8;
constexpr size_t kInterlaceAt = 12;

}  // namespace fw::png
