#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// A text encoding known to the framework, identified by its code.
class TextEncoding {
public:
  // The codes are those of the Mac text-encoding base values.
  static constexpr int32_t kMacRomanCode = 0x0000;
  static constexpr int32_t kISOLatin1Code = 0x0201;
  static constexpr int32_t kUTF8Code = 0x08000100;
  static constexpr int32_t kUTF16BECode = 0x10000100;
  static constexpr int32_t kUTF16LECode = 0x14000100;

  int32_t code() const { return mCode; }
  std::string_view internetName() const;

  bool operator==(const TextEncoding& other) const { return mCode == other.mCode; }

private:
  friend struct Encodings;
  explicit constexpr TextEncoding(int32_t code) : mCode(code) {}
  int32_t mCode;
};

// The encodings of the framework.
struct Encodings {
  static TextEncoding UTF8() { return TextEncoding(TextEncoding::kUTF8Code); }
  static TextEncoding UTF16BE() { return TextEncoding(TextEncoding::kUTF16BECode); }
  static TextEncoding UTF16LE() { return TextEncoding(TextEncoding::kUTF16LECode); }
  static TextEncoding ISOLatin1() { return TextEncoding(TextEncoding::kISOLatin1Code); }
  static TextEncoding MacRoman() { return TextEncoding(TextEncoding::kMacRomanCode); }
  // The encoding of a code, or none for a code the framework does not know.
  static std::optional<TextEncoding> GetFromCode(int32_t code);
};

// Converts bytes from one encoding to another. A byte sequence that is not valid in the
// source, or a character the target cannot hold, becomes "?".
std::string ConvertEncoding(std::string_view bytes, const TextEncoding& from, const TextEncoding& to);

}  // namespace fw
