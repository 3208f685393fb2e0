#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <vector>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/TextEncoding.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/fonts/PDFCIDFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFFontGlyphMetricsArray.h"
#include "pdf/fonts/PDFToUnicodeCMap.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SfntReading.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

// The font services are asked only on systems above this version (Gestalt's "sysv").
constexpr int32_t kLowestSystemVersion = 1000;

constexpr int32_t kCodeOfSpace = 32;

// The 'name' table: a header of count and string offset, then records of 12 bytes.
constexpr int64_t kNameHeaderSize = 6;
constexpr int64_t kNameRecordSize = 12;
constexpr int32_t kPostScriptNameID = 6;

// fsType of the 'OS/2' table: the low four bits are exclusive permission levels, of which
// "restricted licence" forbids embedding; the bitmap-only bit leaves no outlines to embed.
constexpr int64_t kOS2FsTypeEnd = 10;
constexpr int32_t kFsTypeLevelMask = 0x000F;
constexpr int32_t kFsTypeRestricted = 0x0002;
constexpr int32_t kFsTypeBitmapOnly = 0x0200;

// The bytes of the UTF-8 sequence that the byte starts; 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<int32_t> codePoints(const std::string& text) {
  std::vector<int32_t> points;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = sequenceLength(lead);
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
    if (!valid) {
      points.push_back(lead);
      ++i;
      continue;
    }
    int32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(value);
    i += length;
  }
  return points;
}


}  // namespace

PDFFont::PDFFont(const std::string& name, bool bold, bool italic) : mBold(bold), mFontName(name), mItalic(italic) {
  FindATSFontHandle();
}

bool PDFFont::Bold() { return mBold; }

std::string PDFFont::FontName() { return mFontName; }

bool PDFFont::Italic() { return mItalic; }

bool PDFFont::Matches(const std::shared_ptr<PDFFont>& other) {
  return other && FontName() == other->FontName() && Bold() == other->Bold() && Italic() == other->Italic();
}

std::string PDFFont::PostScriptName() { return mPostScriptFontName; }

int32_t PDFFont::ATSFontHandle() { return mATSFontHandle; }

double PDFFont::SpaceWidth() { return mSpaceWidth; }

bool PDFFont::query(const char* suffix) {
  mATSFontHandle = fw::FontService::Current().FindFromName(mFontName + suffix);
  return mATSFontHandle != 0;
}

void PDFFont::FindATSFontHandle() {
  const std::optional<int32_t> version = fw::FontService::Current().SystemVersion();
  if (version && *version > kLowestSystemVersion) {
    bool found = false;
    if (mBold && mItalic) {
      found = query(" Bold Italic") || query(" Bold Oblique") || query(" Italic") || query(" Oblique");
      if (!found) {
        mItalic = false;
        found = query(" Bold");
      }
    } else if (mBold) {
      found = query(" Bold");
    } else if (mItalic) {
      found = query(" Italic") || query(" Oblique");
    }
    if (!found) {
      mBold = false;
      mItalic = false;
      found = query("") || query(" Regular") || query(" Roman");
    }
  }
  if (mATSFontHandle == 0)
    throw PDFDocumentException("Could not find font \"" + mFontName + ".\"", PDFDocumentException::kFontNotFound);
}

bool PDFFont::IsStandardFont() {
  for (const char* family : {"Times", "Helvetica", "Courier", "Symbol", "Zapf Dingbats"})
    if (mFontName == family) return true;
  return false;
}

std::string PDFFont::MakeStandardFontPostScriptName() {
  std::string style;
  if (mFontName == "Times")
    style = mBold ? (mItalic ? "BoldItalic" : "Bold") : (mItalic ? "Italic" : "Roman");
  else if (mFontName == "Helvetica" || mFontName == "Courier")
    style = mBold ? (mItalic ? "BoldOblique" : "Bold") : (mItalic ? "Oblique" : "");
  std::string name = mFontName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return style.empty() ? name : name + "-" + style;
}

bool PDFFont::LocateFontFile_() {
  auto item = PDFUtil::FSSpecToFolderItem(fw::FontService::Current().FileSpecification(mATSFontHandle));
  return item && item->Exists();
}

std::shared_ptr<PDFFont> PDFFont::self() { return std::static_pointer_cast<PDFFont>(shared_from_this()); }

void PDFFont::LoadFontData() {
  CIDFont = std::make_shared<PDFCIDFont>(self());
  mCachedCharacterWidths = std::make_shared<std::unordered_map<int32_t, double>>();
  mSpaceWidth = GetCharacterWidth(kCodeOfSpace);
  CIDFont->GetFontMetrics();
  FindPostScriptName();
  ToUnicode = std::make_shared<PDFToUnicodeCMap>(self());
}

std::shared_ptr<PDFTrueTypeFontTable> PDFFont::GetTable(const std::string& tag) {
  return fw::Deref(CIDFont).GetTable(tag);
}

std::shared_ptr<PDFTrueTypeCMap> PDFFont::GetCMap() { return fw::Deref(CIDFont).GetCMap(); }

std::shared_ptr<PDFTrueTypeCMapSubtable> PDFFont::GetDefaultEncodingTable() {
  return fw::Deref(CIDFont).DefaultEncodingTable();
}

std::shared_ptr<PDFFontMetrics> PDFFont::GetFontMetrics() { return fw::Deref(CIDFont).FontMetrics(); }

double PDFFont::GetGlyphWidth(int32_t glyph) { return fw::Deref(CIDFont).GlyphWidth(glyph); }

int32_t PDFFont::UnitsPerEM() { return fw::Deref(CIDFont).UnitsPerEM; }

double PDFFont::GetCharacterWidth(int32_t code) {
  auto& cache = fw::Deref(mCachedCharacterWidths);
  if (const auto found = cache.find(code); found != cache.end()) return found->second;
  const double width = fw::Deref(CIDFont).CharacterWidth(code);
  cache.emplace(code, width);
  return width;
}

double PDFFont::GetNormalizedStringWidth(const std::string& text) {
  if (text.empty()) return 0.0;
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  double width = 0.0;
  for (const int32_t code : codePoints(text)) width += GetCharacterWidth(code);
  return width;
}

void PDFFont::FindPostScriptName() {
  readPostScriptName();
  // The font is named by it wherever it is written: "/BaseFont /" alone is no name, and a
  // page's resources could not tell the font apart.
  if (mPostScriptFontName.empty())
    throw PDFDocumentException("The 'name' table of font \"" + FontName() + "\" holds no PostScript name.",
                               PDFDocumentException::kFontTableMissing);
}

void PDFFont::readPostScriptName() {
  const fw::MemoryBlock& data = *PDFUtil::RequireTableBytes(GetTable("name"), "name", 0, FontName()).Data;
  if (!sfnt::Fits(data, 0, kNameHeaderSize)) return;
  const int32_t count = sfnt::U16(data, 2);
  const int64_t stringStart = sfnt::U16(data, 4);
  for (int32_t i = 0; i < count; ++i) {
    const int64_t record = kNameHeaderSize + kNameRecordSize * i;
    if (!sfnt::Fits(data, record, kNameRecordSize)) return;
    if (sfnt::U16(data, record + 6) != kPostScriptNameID) continue;
    const int32_t platform = sfnt::U16(data, record);
    const int64_t length = sfnt::U16(data, record + 8);
    const int64_t start = stringStart + sfnt::U16(data, record + 10);
    if (!sfnt::Fits(data, start, length)) continue;
    std::string bytes = data.StringValue(start, length);
    if (platform == PDFUtil::kPlatformUnicode || platform == PDFUtil::kPlatformWindows) {
      if (bytes.size() % 2 != 0) bytes.push_back('\0');
      mPostScriptFontName = fw::ConvertEncoding(bytes, fw::Encodings::UTF16BE(), fw::Encodings::UTF8());
    } else if (platform == PDFUtil::kPlatformMacintosh) {
      mPostScriptFontName = fw::ConvertEncoding(bytes, fw::Encodings::MacRoman(), fw::Encodings::UTF8());
    } else {
      mPostScriptFontName = bytes;
    }
    // A PDF name cannot hold a NUL, not even escaped; the byte added to an odd length
    // would make one.
    mPostScriptFontName.erase(std::remove(mPostScriptFontName.begin(), mPostScriptFontName.end(), '\0'),
                              mPostScriptFontName.end());
    return;
  }
}

bool PDFFont::CanLegallyEmbed() {
  // A face with CFF outlines has no TrueType program to embed.
  if (!GetTable("glyf")) return false;
  auto os2 = GetTable("OS/2");
  // A table too short to hold fsType says nothing against embedding.
  if (!os2 || !os2->Data || !sfnt::Fits(*os2->Data, 0, kOS2FsTypeEnd)) return true;
  const int32_t fsType = sfnt::U16(*os2->Data, 8);
  return (fsType & kFsTypeLevelMask) != kFsTypeRestricted && (fsType & kFsTypeBitmapOnly) == 0;
}

void PDFFont::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) {
  // Its number belongs to the earlier file, whatever parts a later load gave it; listed
  // again it would name objects the new file does not hold.
  if (mWriteServed)
    throw PDFDocumentException("The font \"" + FontName() + "\" was written before; a font serves one write.",
                               PDFDocumentException::kAlreadyWritten);
  if (mObjectIndex >= 1) return;
  const PDFDocumentInfoForPDFPage& context = fw::Deref(info);
  PDFCIDFont& cidFont = fw::Deref(CIDFont);
  ShouldEmbed = context.EmbedFonts && CanLegallyEmbed();
  if (ShouldEmbed) {
    cidFont.AddObjects_(objects, nullptr);
    fw::Deref(ToUnicode).AddObjects_(objects, nullptr);
  } else if (!IsStandardFont()) {
    fw::Deref(cidFont.FontDescriptor).AddObjects_(objects, nullptr);
    mWidthsForSimpleFont = std::make_shared<PDFFontGlyphMetricsArray>(CIDFont);
    mWidthsForSimpleFont->AddObjects_(objects, nullptr);
  }
  TakeNumberIn(objects);
}

std::string PDFFont::MakePDFCode() {
  auto reference = [](PDFObject& object) { return PDFUtil::Reference(object.GetObjectIndex_()); };
  StringBuffer text;
  text.Append(PDFUtil::FStr(mObjectIndex, 3));
  text.Append(" 0 obj << ");
  text.Append("/Type /Font ");
  if (ShouldEmbed) {
    text.Append("/Subtype /Type0 ");
    text.Append("/BaseFont /");
    text.Append(PDFUtil::EscapeName(PostScriptName()));
    text.Append(" ");
    text.Append("/Encoding /Identity-H ");
    text.Append("/DescendantFonts [ " + reference(fw::Deref(CIDFont)) + " ] ");
    text.Append("/ToUnicode " + reference(fw::Deref(ToUnicode)) + " ");
  } else if (IsStandardFont()) {
    // Only the standard names may go without widths and descriptor.
    text.Append("/Subtype /Type1 ");
    text.Append("/BaseFont /");
    text.Append(PDFUtil::EscapeName(MakeStandardFontPostScriptName()));
    text.Append(" ");
    // Symbol and Zapf Dingbats draw through their built-in encodings; a Latin encoding
    // would point every code at a glyph name they do not have.
    if (mFontName != "Symbol" && mFontName != "Zapf Dingbats") text.Append("/Encoding /WinAnsiEncoding ");
  } else {
    text.Append("/Subtype /TrueType ");
    text.Append("/BaseFont /");
    text.Append(PDFUtil::EscapeName(PostScriptName()));
    text.Append(" ");
    text.Append("/Encoding /WinAnsiEncoding ");
    text.Append("/FirstChar 0 /LastChar 255 ");
    text.Append("/Widths " + reference(fw::Deref(mWidthsForSimpleFont)) + " ");
    text.Append("/FontDescriptor " + reference(fw::Deref(fw::Deref(CIDFont).FontDescriptor)) + " ");
  }
  text.Append(">> endobj");
  text.Append(PDFUtil::kLF);
  return text.Operator_Convert();
}

void PDFFont::ClearReferences_() {
  if (mObjectIndex >= 1) mWriteServed = true;
  CIDFont = nullptr;
  mCachedCharacterWidths = nullptr;
  mWidthsForSimpleFont = nullptr;
  ToUnicode = nullptr;
}
