#include "framework/core/TextEncoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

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

struct IconvCloser {
  void operator()(iconv_t* cd) const {
    iconv_close(*cd);
    delete cd;
  }
};
using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(new iconv_t(cd));
}

// Runs iconv over the whole input; a byte it cannot convert is skipped and marked.
std::string convertWith(iconv_t cd, std::string_view input, std::string_view replacement) {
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
    ++in;
    --inLeft;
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
  if (IconvHandle ascii = openConverter(toName, "UTF-8")) replacement = convertWith(*ascii, "?", "");
  return convertWith(*cd, bytes, replacement);
}

}  // namespace fw
