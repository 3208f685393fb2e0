#include "pdf/foundation/PDFUtil.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/TextEncoding.h"

namespace PDFUtil {

namespace {

constexpr int32_t kMaxDecimals = 10;
constexpr size_t kMaxHexZeroFill = 10;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Trailing fraction zeros and a bare point carry nothing in a PDF number.
void stripFractionZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

bool isZero(std::string_view text) {
  return text.find_first_not_of("-0.") == std::string_view::npos;
}

void appendEscapedByte(std::string& out, uint8_t byte) {
  switch (byte) {
    case 0x5C:
    case 0x28:
    case 0x29:
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      break;
    case 0x0D:
      // A raw CR inside a literal string is read back as LF, which would turn the low byte
      // of a character such as U+010D into 0A.
      out.append("\\r");
      break;
    default:
      out.push_back(static_cast<char>(byte));
  }
}

}  // namespace

std::string FStr(double value, int32_t decimals) {
  // No writer passes these; "0" keeps the PDF text well-formed instead of writing "inf".
  if (!std::isfinite(value)) return "0";
  const int precision = static_cast<int>(std::clamp(decimals, int32_t{0}, kMaxDecimals));
  // The integer part of the largest double has 309 digits; sign, point and fraction fit too.
  std::array<char, 340> digits{};
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, precision);
  if (error != std::errc()) return "0";
  std::string text(digits.data(), end);
  stripFractionZeros(text);
  if (isZero(text)) return "0";
  return text;
}

bool IsWritableNumber(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestNumber; }

std::string Reference(int32_t objectNumber) { return FStr(objectNumber, 3) + " 0 R"; }

std::string EncodeStringForPDF(std::string_view text) {
  const std::string utf16 = fw::ConvertEncoding(text, fw::Encodings::UTF8(), fw::Encodings::UTF16BE());
  std::string out = "\xFE\xFF";
  out.reserve(2 + utf16.size() + utf16.size() / 4);
  for (size_t i = 0; i < utf16.size(); i += 2) {
    fw::YieldToBackgroundTasks();
    appendEscapedByte(out, static_cast<uint8_t>(utf16[i]));
    if (i + 1 < utf16.size()) appendEscapedByte(out, static_cast<uint8_t>(utf16[i + 1]));
  }
  return out;
}

std::string HexString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
  }
  return out;
}

std::string FHex(int32_t value, int32_t width) {
  // A negative value shows its 32-bit two's complement, as the bit pattern it is.
  auto bits = static_cast<uint32_t>(value);
  std::string form;
  do {
    form.insert(form.begin(), kHexDigits[bits & 0x0F]);
    bits >>= 4;
  } while (bits != 0);
  if (width <= 0) return form;
  const std::string padded = std::string(kMaxHexZeroFill, '0') + form;
  const size_t keep = std::min(padded.size(), static_cast<size_t>(width));
  return padded.substr(padded.size() - keep);
}


}  // namespace PDFUtil
