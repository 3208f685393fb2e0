#include "pdf/fonts/PDFFontDescriptor.h"

#include "framework/core/NilObjectException.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFFontFile.h"
#include "pdf/fonts/PDFFontMetrics.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

// Symbolic: the font's glyphs are reached through its own cmap, not a standard Latin set.
// So the embedded font is read: its codes are glyph indices.
constexpr double kSymbolicFlags = 4.0;
// Non-symbolic: a font written by name with WinAnsiEncoding must say that its glyphs follow
// the standard Latin set, or a reader takes its codes as indices into the font's own symbol
// cmap and draws nothing for every letter outside ASCII.
constexpr double kNonsymbolicFlags = 32.0;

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
  text.Append(PDFUtil::FStr(usesStandardLatinCodes() ? kNonsymbolicFlags : kSymbolicFlags, 3));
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
