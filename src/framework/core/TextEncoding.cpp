#include "framework/core/TextEncoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>

namespace fw {

namespace {

struct KnownEncoding {
  int32_t code;
  const char* iconvName;
};

constexpr std::array<KnownEncoding, 5> kKnownEncodings{{
    {TextEncoding::kMacRomanCode, "MACINTOSH"},
    {TextEncoding::kISOLatin1Code, "ISO-8859-1"},
    {TextEncoding::kUTF8Code, "UTF-8"},
    {TextEncoding::kUTF16BECode, "UTF-16BE"},
    {TextEncoding::kUTF16LECode, "UTF-16LE"},
}};

const char* iconvNameOf(int32_t code) {
  for (const auto& known : kKnownEncodings)
    if (known.code == code) return known.iconvName;
  return "UTF-8";
}

// Opening and closing a converter loads and unloads glibc's module for it. glibc locks
// that inside the loader, out of sight of the thread checker, which then reports any two
// threads converting at once; one lock of our own around both keeps them visibly apart.
std::mutex& converterLoading() {
  static std::mutex loading;
  return loading;
}

struct IconvCloser {
  void operator()(iconv_t* cd) const {
    const std::lock_guard lock(converterLoading());
    iconv_close(*cd);
    delete cd;
  }
};
using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
  iconv_t cd;
  {
    const std::lock_guard lock(converterLoading());
    cd = iconv_open(to, from);
  }
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(new iconv_t(cd));
}

bool isUTF8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the source character at the start of `rest` that iconv refused: either
// a character the target cannot hold, or an invalid or truncated sequence. Skipping a
// whole character, not one byte, gives one mark per character and keeps UTF-16 aligned.
size_t refusedCharacterLength(int32_t sourceCode, std::string_view rest) {
  if (rest.empty()) return 0;
  if (sourceCode == TextEncoding::kUTF16BECode || sourceCode == TextEncoding::kUTF16LECode) {
    if (rest.size() < 2) return rest.size();
    const bool bigEndian = sourceCode == TextEncoding::kUTF16BECode;
    auto unitAt = [&](size_t at) {
      const auto high = static_cast<unsigned char>(rest[bigEndian ? at : at + 1]);
      const auto low = static_cast<unsigned char>(rest[bigEndian ? at + 1 : at]);
      return static_cast<unsigned>(high << 8 | low);
    };
    const bool leadSurrogate = unitAt(0) >= 0xD800 && unitAt(0) <= 0xDBFF;
    if (leadSurrogate && rest.size() >= 4 && unitAt(2) >= 0xDC00 && unitAt(2) <= 0xDFFF) return 4;
    return 2;
  }
  if (sourceCode == TextEncoding::kUTF8Code) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    size_t expected = 1;
    if (lead >= 0xC2 && lead <= 0xDF) expected = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) expected = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) expected = 4;
    size_t length = 1;
    while (length < expected && length < rest.size() && isUTF8Continuation(static_cast<unsigned char>(rest[length])))
      ++length;
    return length;
  }
  return 1;
}

// Runs iconv over the whole input; a character it cannot convert is skipped and marked.
std::string convertWith(iconv_t cd, std::string_view input, std::string_view replacement, int32_t sourceCode) {
  std::string output;
  std::array<char, 4096> chunk{};
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = chunk.data();
    size_t outLeft = chunk.size();
    size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(chunk.data(), chunk.size() - outLeft);
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an invalid or truncated sequence in the source, or a character
    // that the target cannot represent.
    output.append(replacement);
    const size_t skipped = refusedCharacterLength(sourceCode, std::string_view(in, inLeft));
    in += skipped;
    inLeft -= skipped;
  }
  char* out = chunk.data();
  size_t outLeft = chunk.size();
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  output.append(chunk.data(), chunk.size() - outLeft);
  return output;
}

}  // namespace

std::string_view TextEncoding::internetName() const { return iconvNameOf(mCode); }

std::optional<TextEncoding> Encodings::GetFromCode(int32_t code) {
  for (const auto& known : kKnownEncodings)
    if (known.code == code) return TextEncoding(code);
  return std::nullopt;
}

std::string ConvertEncoding(std::string_view bytes, const TextEncoding& from, const TextEncoding& to) {
  if (from == to || bytes.empty()) return std::string(bytes);
  const char* toName = iconvNameOf(to.code());
  const char* fromName = iconvNameOf(from.code());
  IconvHandle cd = openConverter(toName, fromName);
  if (!cd) return std::string(bytes);
  std::string replacement = "?";
  if (IconvHandle ascii = openConverter(toName, "UTF-8"))
    replacement = convertWith(*ascii, "?", "", TextEncoding::kUTF8Code);
  return convertWith(*cd, bytes, replacement, from.code());
}

}  // namespace fw
