/*
 * Turns a line of UTF-8 text into the content-stream operators of a test page and registers its
 * font with that page. Event_AddObjects adds the font's objects and keeps a weak handle on the
 * page's resources. Event_GetPDFCode later asks those resources for the font's name, falling back
 * to the PostScript name when no resources remain. ShownCodes picks the codes the text is shown
 * with.
 */
#include "pdf/fonts/FontTextContent.h"

#include <cstdint>

#include "framework/core/TextEncoding.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"

namespace fonttest {

namespace {

constexpr int32_t kPlatformMacintosh = 1;
constexpr int32_t kQuestionMark = 0x3F;

// The search is linear and the lowest matching code wins; a character no code maps to is shown as
// a question mark.
int32_t winAnsiCode(char32_t character) {
  for (int32_t code = 0; code < 256; ++code)
    if (PDFUtil::WinAnsiToUnicode(code) == static_cast<int32_t>(character)) return code;
  return kQuestionMark;
}

}  // namespace

std::u32string CodePoints(const std::string& utf8) {
  const std::string utf16 = fw::ConvertEncoding(utf8, fw::Encodings::UTF8(), fw::Encodings::UTF16BE());
  std::u32string points;
  // A trailing odd byte is ignored, and a high surrogate with no unit after it is kept as it
  // stands.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    char32_t unit = (static_cast<unsigned char>(utf16[i]) << 8) | static_cast<unsigned char>(utf16[i + 1]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < utf16.size()) {
      const char32_t low = (static_cast<unsigned char>(utf16[i + 2]) << 8) | static_cast<unsigned char>(utf16[i + 3]);
      // A surrogate pair is combined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    points.push_back(unit);
  }
  return points;
}

FontTextContent::FontTextContent(std::shared_ptr<PDFFont> font, double size, double left, double top,
                                 std::string text)
    : mFont(std::move(font)), mSize(size), mLeft(left), mTop(top), mText(std::move(text)) {}

std::string FontTextContent::ShownCodes() {
  std::string codes;
  // The choice follows the font's own ShouldEmbed, not the writer's flag, and a font without a
  // default subtable also falls back to WinAnsi codes.
  const auto subtable = mFont->ShouldEmbed ? mFont->GetDefaultEncodingTable() : nullptr;
  for (const char32_t character : CodePoints(mText)) {
    if (!subtable) {
      // Two hex digits per character: "Köln" becomes 4BF66C6E.
      codes += PDFUtil::FHex(winAnsiCode(character), 2);
      continue;
    }
    int32_t code = static_cast<int32_t>(character);
    // A Macintosh subtable is keyed by MacRoman codes, so the Unicode value is converted first,
    // with '?' when MacRoman lacks it.
    if (subtable->PlatformID == kPlatformMacintosh) code = PDFUtil::UnicodeToMacRoman(code).value_or(kQuestionMark);
    // Four hex digits per glyph index: glyph 36 becomes 0024.
    codes += PDFUtil::FHex(subtable->GetGlyphIndex(code), 4);
  }
  return codes;
}

void FontTextContent::Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                                       bool embedFonts) {
  auto context = std::make_shared<PDFDocumentInfoForPDFPage>();
  context->EmbedFonts = embedFonts;
  mFont->AddObjects_(objects, context);
  // One key per font object: two fonts of one face are two entries.
  resources->Fonts.Value(mFont->PostScriptName() + "@" + std::to_string(reinterpret_cast<uintptr_t>(mFont.get())),
                         mFont);
  // The handle is weak, so this content does not keep the page's resources alive.
  mResources = resources;
}

std::string FontTextContent::Event_GetPDFCode(const PDFXObjectList&, double pageHeight,
                                              const std::shared_ptr<PDFGraphicsState>&) {
  const auto resources = mResources.lock();
  const std::string name = resources ? resources->FontResourceName(mFont) : mFont->PostScriptName();
  // PDF measures y from the bottom, so the baseline is flipped: top 100 on an 842-unit page gives
  // 742.
  return "BT /" + PDFUtil::EscapeName(name) + " " + PDFUtil::FStr(mSize, 3) + " Tf " +
         PDFUtil::FStr(mLeft, 3) + " " + PDFUtil::FStr(pageHeight - mTop, 3) + " Td <" + ShownCodes() + "> Tj ET\n";
}

}  // namespace fonttest
