/*
 * Chooses and builds the cmap subtable class for an encoding record and converts single-byte
 * WinAnsi and Mac OS Roman codes to and from Unicode. It also resolves a font location to an
 * existing file and checks that a font table is present and long enough. Mac Roman values come
 * from a 256-entry table built once through the text encoding converter; WinAnsi values come from
 * a fixed table for 0x80 to 0x9F.
 */
#include "pdf/fonts/PDFUtilFonts.h"

#include <array>

#include "framework/core/TextEncoding.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType0.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType10.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType12.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType13.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType14.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType2.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType6.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType8.h"
#include "pdf/fonts/SfntReading.h"

namespace PDFUtil {

namespace {

// Bytes of a subtable's header by format: format and 16-bit length and language; format
// 14's 16-bit format and 32-bit length; the 16.16 format, 32-bit length and language.
constexpr int64_t kShortHeader = 6;
// Format 14's 16-bit format plus its 32-bit length also make 6 bytes.
constexpr int64_t kVariationHeader = 6;
constexpr int64_t kLongHeader = 12;

}  // namespace

std::shared_ptr<PDFTrueTypeCMapSubtable> ParseEncodingSubtable(const fw::MemoryBlock& data, int64_t recordOffset) {
  // An encoding record is a platform ID, an encoding ID and a 32-bit subtable offset from the
  // start of the cmap data: 8 bytes.
  if (!sfnt::Fits(data, recordOffset, 8)) return nullptr;
  // Read signed, so an offset of 0x80000000 or more becomes negative and fails the next Fits test,
  // returning none.
  const int64_t start = sfnt::I32(data, recordOffset + 4);
  if (!sfnt::Fits(data, start, 2)) return nullptr;
  const int32_t format = sfnt::U16(data, start);
  // Checks that the chosen format's header lies inside the data before the subtable's constructor
  // reads it; otherwise none.
  auto withHeader = [&](int64_t headerSize, auto make) -> std::shared_ptr<PDFTrueTypeCMapSubtable> {
    if (!sfnt::Fits(data, start, headerSize)) return nullptr;
    return make();
  };
  // Formats 0, 2, 4, 6 and 14 are matched on the 16-bit number; any other value falls through to
  // the 32-bit reading.
  switch (format) {
    case 0:
      return withHeader(kShortHeader,
                        [&] { return std::make_shared<PDFTrueTypeCMapSubtableType0>(data, recordOffset); });
    case 2:
      return withHeader(kShortHeader,
                        [&] { return std::make_shared<PDFTrueTypeCMapSubtableType2>(data, recordOffset); });
    case 4:
      return withHeader(kShortHeader,
                        [&] { return std::make_shared<PDFTrueTypeCMapSubtableType4>(data, recordOffset); });
    case 6:
      return withHeader(kShortHeader,
                        [&] { return std::make_shared<PDFTrueTypeCMapSubtableType6>(data, recordOffset); });
    case 14:
      return withHeader(kVariationHeader,
                        [&] { return std::make_shared<PDFTrueTypeCMapSubtableType14>(data, recordOffset); });
    default: break;
  }
  // Formats 8, 10, 12 and 13 are read as a 16.16 fixed-point number: bytes 00 0C 00 00 give 786432
  // / 65536 = 12.0. A non-zero low half leaves a fraction that matches none. Fewer than 4 bytes
  // give 0, which also matches none and raises the exception.
  const float version = sfnt::Fits(data, start, 4) ? static_cast<float>(sfnt::I32(data, start) / 65536.0) : 0.0f;
  if (version == 8.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType8>(data, recordOffset); });
  if (version == 10.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType10>(data, recordOffset); });
  if (version == 12.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType12>(data, recordOffset); });
  if (version == 13.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType13>(data, recordOffset); });
  // The message gives both the 16-bit and the 16.16 reading of the same bytes.
  throw PDFDocumentException("Invalid encoding subtable version " + FStr(format, 3) + " (int) or " + FStr(version, 3) +
                                 " (float).",
                             PDFDocumentException::kUnsupportedEncodingSubtable);
}

std::shared_ptr<fw::FolderItem> FSSpecToFolderItem(const fw::FontLocation& specification) {
  // Only a non-empty absolute path is turned into an item; a relative one is refused, not
  // resolved.
  if (specification.File.empty() || !specification.File.is_absolute()) return nullptr;
  auto item = std::make_shared<fw::FolderItem>(specification.File);
  // An item that does not exist gives none, so callers get an existing file or nothing.
  if (!item->Exists()) return nullptr;
  return item;
}

}  // namespace PDFUtil

namespace PDFUtil {

namespace {

// Codes 0x80 to 0x9F of WinAnsiEncoding; 0 marks the five undefined codes. Every other code
// is its own Unicode value.
constexpr std::array<int32_t, 32> kWinAnsiHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The first code point of UTF-8 bytes; 0 for none.
int32_t firstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four.
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A sequence cut short gives 0.
  if (utf8.size() < length) return 0;
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  int32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
  // Each continuation byte adds its low six bits.
  for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  return value;
}

const std::array<int32_t, 256>& macRomanTable() {
  // Built once, on first use, by converting each byte alone from Mac OS Roman to UTF-8; a
  // function-local static is initialised only once even with several threads.
  static const std::array<int32_t, 256> table = [] {
    std::array<int32_t, 256> values{};
    for (int32_t code = 0; code < 256; ++code) {
      const std::string byte(1, static_cast<char>(code));
      values[static_cast<size_t>(code)] =
          firstCodePoint(fw::ConvertEncoding(byte, fw::Encodings::MacRoman(), fw::Encodings::UTF8()));
    }
    return values;
  }();
  return table;
}

// The full stop goes inside the closing quote.
std::string quotedWithStop(const std::string& name) { return "\"" + name + ".\""; }

}  // namespace

std::optional<int32_t> WinAnsiToUnicode(int32_t code) {
  if (code < 0 || code > 255) return std::nullopt;
  // Outside 0x80 to 0x9F the code is its own Unicode value.
  if (code < 0x80 || code > 0x9F) return code;
  // Code 0x85, for example, reads entry 5.
  const int32_t unicode = kWinAnsiHighControls[static_cast<size_t>(code - 0x80)];
  // A 0 entry marks one of the undefined codes.
  if (unicode == 0) return std::nullopt;
  return unicode;
}

int32_t MacRomanToUnicode(int32_t code) {
  // Out-of-range codes give 0, as do codes the table holds as 0.
  if (code < 0 || code > 255) return 0;
  return macRomanTable()[static_cast<size_t>(code)];
}

std::optional<int32_t> UnicodeToMacRoman(int32_t unicode) {
  const auto& table = macRomanTable();
  // A linear scan of all 256 entries: the lowest code wins when several share a value, and a
  // unicode of 0 finds code 0.
  for (size_t code = 0; code < table.size(); ++code)
    if (table[code] == unicode) return static_cast<int32_t>(code);
  return std::nullopt;
}

PDFTrueTypeFontTable& RequireTableBytes(const std::shared_ptr<PDFTrueTypeFontTable>& table, const std::string& tag,
                                        int64_t needed, const std::string& fontName) {
  // A table absent from the font raises kFontTableMissing.
  if (!table)
    throw PDFDocumentException("'" + tag + "' table missing from font " + quotedWithStop(fontName),
                               PDFDocumentException::kFontTableMissing);
  // A table without bytes counts as too short, as does one under the needed length.
  if (!table->Data || table->Data->Size() < needed)
    throw PDFDocumentException("The '" + tag + "' table of font \"" + fontName + "\" is too short.",
                               PDFDocumentException::kFontFileFormat);
  return *table;
}

}  // namespace PDFUtil
