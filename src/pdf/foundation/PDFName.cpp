/*
 * Escapes a PDF name byte by byte, copying safe bytes and turning each other byte into three
 * characters.
 */
#include "pdf/foundation/PDFName.h"

#include <cstdint>

namespace PDFUtil {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kDelimiters = "()<>[]{}/%#";

bool needsEscape(uint8_t byte) {
  if (byte < 0x21 || byte > 0x7E) return true;
  return kDelimiters.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string EscapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // The unsigned cast keeps bytes above 7F positive, so the range test and the nibble shifts
    // work for them.
    const auto byte = static_cast<uint8_t>(c);
    if (needsEscape(byte)) {
      out.push_back('#');
      // High nibble first: a space (0x20) becomes "#20", and 0xE9 becomes "#E9".
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace PDFUtil
