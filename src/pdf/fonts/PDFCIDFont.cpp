/*
 * Reads a face's horizontal metrics into per-glyph widths in thousandths of an em and picks the
 * cmap subtable that turns character codes into glyphs, then writes the CIDFontType2 dictionary
 * from them. The constructor makes the descriptor first, because GetTable and GetCMap reach the
 * font's tables only through it. Widths and subtable are then fixed for the object's life.
 * CharacterWidth and GlyphWidth answer from the stored widths, and MakePDFCode writes the same
 * widths as /DW and /W.
 */
#include "pdf/fonts/PDFCIDFont.h"

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFTrueTypeCMap.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SfntReading.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

// Byte offsets of numberOfHMetrics in 'hhea' and unitsPerEm in 'head', and the size of one hmtx
// long metric (advance, then side bearing).
constexpr int64_t kHheaNumberOfHMetrics = 34;
constexpr int64_t kHeadUnitsPerEm = 18;
constexpr int64_t kLongMetricSize = 4;

}  // namespace

PDFCIDFont::PDFCIDFont(const std::shared_ptr<PDFFontFace>& font) : mFont(font) {
  fw::RequireObject(font);
  FontDescriptor = std::make_shared<PDFFontDescriptor>(font);
  FillWidthsArray();
  auto cmap = GetCMap();
  // The Windows Unicode subtable is tried first, and the Macintosh Roman one only when it is
  // absent. With no cmap at all, both are skipped and the throw follows.
  if (cmap) mDefaultEncodingTable = cmap->GetEncodingTable(PDFUtil::kPlatformWindows, PDFUtil::kEncodingUnicodeBMP);
  if (cmap && !mDefaultEncodingTable)
    mDefaultEncodingTable = cmap->GetEncodingTable(PDFUtil::kPlatformMacintosh, PDFUtil::kEncodingRoman);
  if (!mDefaultEncodingTable)
    throw PDFDocumentException("Could not find a usable encoding table for font " + fontName() + ".",
                               PDFDocumentException::kFontTableMissing);
}

PDFFontFace& PDFCIDFont::font() { return fw::Deref(mFont.lock()); }

std::string PDFCIDFont::fontName() { return font().FontName(); }

void PDFCIDFont::FillWidthsArray() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  const std::string name = fontName();
  auto hheaTable = GetTable("hhea");
  auto headTable = GetTable("head");
  auto hmtxTable = GetTable("hmtx");
  const fw::MemoryBlock& hhea =
      *PDFUtil::RequireTableBytes(hheaTable, "hhea", kHheaNumberOfHMetrics + 2, name).Data;
  const int32_t count = sfnt::U16(hhea, kHheaNumberOfHMetrics);
  const fw::MemoryBlock& head = *PDFUtil::RequireTableBytes(headTable, "head", kHeadUnitsPerEm + 2, name).Data;
  UnitsPerEM = sfnt::U16(head, kHeadUnitsPerEm);
  // Checked before the division below, which would otherwise make every width infinite or not a
  // number.
  if (UnitsPerEM == 0)
    throw PDFDocumentException("The 'head' table of font \"" + name + "\" gives 0 units per em.",
                               PDFDocumentException::kFontFileFormat);
  const fw::MemoryBlock& hmtx = *PDFUtil::RequireTableBytes(hmtxTable, "hmtx", kLongMetricSize * count, name).Data;
  mGlyphWidths.assign(static_cast<size_t>(count), 0.0);
  for (int32_t i = 0; i < count; ++i)
    mGlyphWidths[static_cast<size_t>(i)] = sfnt::U16(hmtx, kLongMetricSize * i) / double(UnitsPerEM) * 1000.0;
}

std::shared_ptr<PDFTrueTypeFontTable> PDFCIDFont::GetTable(const std::string& tag) {
  return fw::Deref(FontDescriptor).GetTable(tag);
}

std::shared_ptr<PDFTrueTypeCMap> PDFCIDFont::GetCMap() { return fw::Deref(FontDescriptor).GetCMap(); }

double PDFCIDFont::CharacterWidth(int32_t code) {
  return GlyphWidth(fw::Deref(mDefaultEncodingTable).GetGlyphIndex(code));
}

double PDFCIDFont::GlyphWidth(int32_t glyph) {
  if (glyph < 0 || mGlyphWidths.empty()) return 0.0;
  // A face with 3 long metrics gives glyph 7 the width of glyph 2.
  if (static_cast<size_t>(glyph) >= mGlyphWidths.size()) return mGlyphWidths.back();
  return mGlyphWidths[static_cast<size_t>(glyph)];
}

double PDFCIDFont::DefaultWidth() { return mGlyphWidths.empty() ? 0.0 : mGlyphWidths.back(); }

std::shared_ptr<PDFTrueTypeCMapSubtable> PDFCIDFont::DefaultEncodingTable() { return mDefaultEncodingTable; }

std::shared_ptr<PDFFontMetrics> PDFCIDFont::FontMetrics() { return fw::Deref(FontDescriptor).Metrics; }

void PDFCIDFont::GetFontMetrics() { fw::Deref(FontDescriptor).GetFontMetrics(); }

void PDFCIDFont::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  // The descriptor is listed before this object takes its own number.
  fw::Deref(FontDescriptor).AddObjects_(objects, nullptr);
  TakeNumberIn(objects);
}

std::string PDFCIDFont::GetWidthsArray() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  // The list starts at CID 0; with /CIDToGIDMap /Identity, CID i is glyph i, so the i-th width
  // belongs to glyph i.
  std::string widths = "0 [ ";
  widths.reserve(widths.size() + mGlyphWidths.size() * 5 + 1);
  for (const double width : mGlyphWidths) {
    widths += PDFUtil::FStr(width, 0);
    widths += ' ';
  }
  widths += ']';
  return widths;
}

std::string PDFCIDFont::MakePDFCode() {
  const std::string defaultWidth = PDFUtil::FStr(DefaultWidth(), 0);
  // /W only where some glyph's width is not the default: a fixed-pitch font needs none.
  bool everyWidthIsDefault = true;
  for (const double width : mGlyphWidths) {
    // Widths are compared as written, so those that round to the same integer count as equal:
    // 500.2 and 499.8 both write as 500 against a /DW of 500.
    if (PDFUtil::FStr(width, 0) != defaultWidth) {
      everyWidthIsDefault = false;
      break;
    }
  }

  StringBuffer text;
  text.Append(PDFUtil::FStr(mObjectIndex, 3));
  text.Append(" 0 obj << ");
  text.Append("/Type /Font ");
  text.Append("/Subtype /CIDFontType2 ");
  text.Append("/BaseFont /");
  text.Append(PDFUtil::EscapeName(font().PostScriptName()));
  text.Append(" ");
  text.Append("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> ");
  text.Append("/FontDescriptor " + PDFUtil::Reference(fw::Deref(FontDescriptor).GetObjectIndex_()) + " ");
  text.Append("/CIDToGIDMap /Identity ");
  text.Append("/DW ");
  text.Append(defaultWidth);
  text.Append(" ");
  if (!everyWidthIsDefault) {
    text.Append("/W [ ");
    text.Append(GetWidthsArray());
    text.Append(" ] ");
  }
  text.Append(">> endobj");
  text.Append(PDFUtil::kLF);
  return text.Operator_Convert();
}

void PDFCIDFont::ClearReferences_() {
  FontDescriptor = nullptr;
  mDefaultEncodingTable = nullptr;
  mFont.reset();
}
