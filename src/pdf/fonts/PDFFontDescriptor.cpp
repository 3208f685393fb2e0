#include "pdf/fonts/PDFFontDescriptor.h"

#include <array>
#include <optional>

#include "framework/core/NilObjectException.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFFontMetrics.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/fonts/SfntReading.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

// Symbolic: the font's glyphs are reached through its own cmap, not a standard Latin set.
// So the embedded font is read: its codes are glyph indices.
constexpr int32_t kSymbolicFlags = 4;
// Non-symbolic: a font written by name with WinAnsiEncoding must say that its glyphs follow
// the standard Latin set, or a reader takes its codes as indices into the font's own symbol
// cmap and draws nothing for every letter outside ASCII.
constexpr int32_t kNonsymbolicFlags = 32;

// The flags that tell a reader which substitute fits a font it draws by name.
constexpr int32_t kFixedPitchFlag = 1;
constexpr int32_t kSerifFlag = 2;
constexpr int32_t kItalicFlag = 64;
constexpr int32_t kAllCapFlag = 1 << 16;
constexpr int32_t kSmallCapFlag = 1 << 17;
constexpr int32_t kForceBoldFlag = 1 << 18;

// 'post': the italic angle (16.16) and isFixedPitch.
constexpr int64_t kPostItalicAngle = 4;
constexpr int64_t kPostIsFixedPitch = 12;
// 'head': macStyle, whose bit 0 is bold and bit 1 italic.
constexpr int64_t kHeadMacStyle = 44;
constexpr int32_t kMacStyleBold = 0x0001;
constexpr int32_t kMacStyleItalic = 0x0002;
// 'OS/2': the IBM family class (its high byte the class), the ten PANOSE bytes and fsSelection.
constexpr int64_t kOS2FamilyClass = 30;
constexpr int64_t kOS2Panose = 32;
constexpr int64_t kPanoseLength = 10;
constexpr int64_t kOS2FsSelection = 62;
constexpr int32_t kFsSelectionItalic = 0x0001;
constexpr int32_t kFsSelectionBold = 0x0020;
constexpr int32_t kFsSelectionOblique = 0x0200;
// IBM classes with serifs: oldstyle, transitional, modern, clarendon, slab and freeform serifs.
bool isSerifClass(int32_t familyClass) {
  const int32_t classID = familyClass >> 8;
  return (classID >= 1 && classID <= 5) || classID == 7;
}
// PANOSE: the family kind first. Latin text gives its serif style second (2 to 10 serifs
// of some kind, 11 on sans) and its proportion fourth (9 monospaced); Latin decorative
// gives its character range tenth (4 no lower case, 5 small caps).
constexpr uint8_t kPanoseLatinText = 2;
constexpr uint8_t kPanoseLatinDecorative = 4;
constexpr uint8_t kPanoseFirstSerif = 2;
constexpr uint8_t kPanoseLastSerif = 10;
constexpr uint8_t kPanoseMonospaced = 9;
constexpr uint8_t kPanoseNoLowerCase = 4;
constexpr uint8_t kPanoseSmallCaps = 5;

}  // namespace

PDFFontDescriptor::PDFFontDescriptor(const std::shared_ptr<PDFFontFace>& font) : mFont(font) {
  mFontFile = std::make_shared<PDFFontFile>(font, true);
}

PDFFontFace& PDFFontDescriptor::font() { return fw::Deref(mFont.lock()); }

bool PDFFontDescriptor::usesStandardLatinCodes() {
  // A font is loaded only through a Unicode or Mac Roman subtable, so every font written
  // by name is reached through its Latin codes.
  return !font().ShouldEmbed;
}

int32_t PDFFontDescriptor::faceStyleFlags() {
  // A table too short for a field says nothing of what the field would say.
  const auto read = [this](const char* tag, int64_t offset, int width) -> std::optional<int64_t> {
    const auto table = GetTable(tag);
    if (!table || !table->Data || !sfnt::Fits(*table->Data, offset, width)) return std::nullopt;
    return sfnt::UnsignedAt(*table->Data, offset, width);
  };
  const int64_t macStyle = read("head", kHeadMacStyle, 2).value_or(0);
  const int64_t fsSelection = read("OS/2", kOS2FsSelection, 2).value_or(0);
  std::array<uint8_t, kPanoseLength> panose{};
  for (int64_t i = 0; i < kPanoseLength; ++i)
    panose[static_cast<size_t>(i)] = static_cast<uint8_t>(read("OS/2", kOS2Panose + i, 1).value_or(0));
  const bool latinText = panose[0] == kPanoseLatinText;
  const bool latinDecorative = panose[0] == kPanoseLatinDecorative;

  int32_t flags = 0;
  if (read("post", kPostIsFixedPitch, 4).value_or(0) != 0 || (latinText && panose[3] == kPanoseMonospaced))
    flags |= kFixedPitchFlag;
  // The IBM class, where the face gives one, is the more direct statement.
  const auto familyClass = static_cast<int32_t>(read("OS/2", kOS2FamilyClass, 2).value_or(0));
  if (familyClass >> 8 != 0 ? isSerifClass(familyClass)
                            : latinText && panose[1] >= kPanoseFirstSerif && panose[1] <= kPanoseLastSerif)
    flags |= kSerifFlag;
  if ((macStyle & kMacStyleItalic) != 0 || (fsSelection & (kFsSelectionItalic | kFsSelectionOblique)) != 0 ||
      read("post", kPostItalicAngle, 4).value_or(0) != 0)
    flags |= kItalicFlag;
  if (latinDecorative && panose[9] == kPanoseNoLowerCase) flags |= kAllCapFlag;
  if (latinDecorative && panose[9] == kPanoseSmallCaps) flags |= kSmallCapFlag;
  if ((macStyle & kMacStyleBold) != 0 || (fsSelection & kFsSelectionBold) != 0) flags |= kForceBoldFlag;
  return flags;
}

std::shared_ptr<PDFTrueTypeFontTable> PDFFontDescriptor::GetTable(const std::string& tag) {
  return fw::Deref(mFontFile).GetTable(tag);
}

std::shared_ptr<PDFTrueTypeCMap> PDFFontDescriptor::GetCMap() { return fw::Deref(mFontFile).CMap; }

void PDFFontDescriptor::GetFontMetrics() { Metrics = std::make_shared<PDFFontMetrics>(font()); }

void PDFFontDescriptor::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  if (font().ShouldEmbed) fw::Deref(mFontFile).AddObjects_(objects, nullptr);
  TakeNumberIn(objects);
}

std::string PDFFontDescriptor::MakePDFCode() {
  const PDFFontMetrics& metrics = fw::Deref(Metrics);
  auto whole = [](float value) { return PDFUtil::FStr(value, 0); };
  auto exact = [](float value) { return PDFUtil::FStr(value, 3); };

  StringBuffer text;
  text.Append(PDFUtil::FStr(mObjectIndex, 3));
  text.Append(" 0 obj << /Type /FontDescriptor");
  text.Append(" /FontName /");
  text.Append(PDFUtil::EscapeName(font().PostScriptName()));
  text.Append(" /Flags ");
  text.Append(PDFUtil::FStr(usesStandardLatinCodes() ? kNonsymbolicFlags | faceStyleFlags() : kSymbolicFlags, 3));
  text.Append(" /FontBBox [ ");
  text.Append(whole(metrics.FontBBoxLeft));
  text.Append(" ");
  text.Append(whole(metrics.FontBBoxBottom));
  text.Append(" ");
  text.Append(whole(metrics.FontBBoxRight));
  text.Append(" ");
  text.Append(whole(metrics.FontBBoxTop));
  text.Append(" ]");
  text.Append(" /ItalicAngle ");
  text.Append(exact(metrics.ItalicAngle));
  text.Append(" /Ascent ");
  text.Append(exact(metrics.Ascent));
  text.Append(" /Descent ");
  text.Append(exact(metrics.Descent));
  text.Append(" /Leading ");
  text.Append(exact(metrics.Leading));
  text.Append(" /CapHeight ");
  text.Append(exact(metrics.CapHeight));
  text.Append(" /XHeight ");
  text.Append(exact(metrics.xHeight));
  text.Append(" /StemV ");
  text.Append(exact(metrics.StemV));
  text.Append(" /AvgWidth ");
  text.Append(exact(metrics.AvgAdvanceWidth));
  text.Append(" /MaxWidth ");
  text.Append(exact(metrics.MaxAdvanceWidth));
  text.Append(" /MissingWidth ");
  text.Append(exact(metrics.AvgAdvanceWidth));
  if (font().ShouldEmbed) {
    text.Append(" /FontFile2 " + PDFUtil::Reference(fw::Deref(mFontFile).GetObjectIndex_()));
  }
  text.Append(" >> endobj");
  text.Append(PDFUtil::kLF);
  return text.Operator_Convert();
}

void PDFFontDescriptor::ClearReferences_() {
  Metrics = nullptr;
  mFont.reset();
  mFontFile = nullptr;
}
