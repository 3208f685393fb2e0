/*
 * Fills the font-wide metrics once, at construction, from the 'post', 'hhea', 'head' and optional
 * 'OS/2' tables. Each length in font units is divided by units per em and multiplied by 1000, so
 * 1024 in a 2048-unit font becomes 500. The first three tables must hold every byte read. A
 * missing or short 'OS/2' falls back to values derived from the underline thickness and the
 * ascent.
 */
#include "pdf/fonts/PDFFontMetrics.h"

#include <cmath>

#include "framework/core/NilObjectException.h"
#include "pdf/fonts/PDFFontFace.h"
#include "pdf/fonts/PDFTrueTypeFontTable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SfntReading.h"

namespace {

// The bytes up to the last field read of each table.
constexpr int64_t kPostFieldsEnd = 12;
constexpr int64_t kHheaFieldsEnd = 16;
constexpr int64_t kHeadBoxEnd = 44;
constexpr int64_t kOS2StrikeoutEnd = 30;

constexpr int32_t kCodeOfSmallL = 108;

// Reads the unsigned 16-bit field and reinterprets its bits as two's complement, so 0xFFFF becomes
// -1.
int32_t signed16(const fw::MemoryBlock& data, int64_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(sfnt::U16(data, offset)));
}

}  // namespace

PDFFontMetrics::PDFFontMetrics(PDFFontFace& font) { GetInfoFromFontFile(font); }

void PDFFontMetrics::GetInfoFromFontFile(PDFFontFace& font) {
  const std::string name = font.FontName();
  const double unitsPerEm = font.UnitsPerEM();
  auto scaled = [unitsPerEm](int32_t value) { return static_cast<float>(value / unitsPerEm * 1000.0); };

  const fw::MemoryBlock& post = *PDFUtil::RequireTableBytes(font.GetTable("post"), "post", kPostFieldsEnd, name).Data;
  // The angle is 16.16 fixed point, so dividing by 65536 gives degrees: 0xFFF40000 reads as
  // -786432 and gives -12.
  ItalicAngle = static_cast<float>(sfnt::I32(post, 4) / 65536.0);
  UnderlinePosition = scaled(signed16(post, 8));
  UnderlineThickness = std::fabs(scaled(signed16(post, 10)));

  const fw::MemoryBlock& hhea = *PDFUtil::RequireTableBytes(font.GetTable("hhea"), "hhea", kHheaFieldsEnd, name).Data;
  Ascent = scaled(signed16(hhea, 4));
  Descent = scaled(signed16(hhea, 6));
  Leading = scaled(signed16(hhea, 8));
  MaxAdvanceWidth = scaled(sfnt::U16(hhea, 10));
  MinLeftSideBearing = scaled(signed16(hhea, 12));
  MinRightSideBearing = scaled(signed16(hhea, 14));

  const fw::MemoryBlock& head = *PDFUtil::RequireTableBytes(font.GetTable("head"), "head", kHeadBoxEnd, name).Data;
  FontBBoxLeft = scaled(signed16(head, 36));
  FontBBoxBottom = scaled(signed16(head, 38));
  FontBBoxRight = scaled(signed16(head, 40));
  FontBBoxTop = scaled(signed16(head, 42));

  // The character width is already in thousandths of an em.
  StemV = static_cast<float>(font.GetCharacterWidth(kCodeOfSmallL));

  // A table too short for the strikeout fields is as good as none.
  auto os2 = font.GetTable("OS/2");
  if (os2 && os2->Data && sfnt::Fits(*os2->Data, 0, kOS2StrikeoutEnd)) {
    StrikeoutThickness = scaled(signed16(*os2->Data, 26));
    StrikeoutPosition = scaled(signed16(*os2->Data, 28));
  } else {
    // With an underline 50 thick and an ascent of 900, this fallback gives a thickness of 37.5 and
    // a position of 270.
    StrikeoutThickness = UnderlineThickness * 0.75f;
    StrikeoutPosition = Ascent * 0.3f;
  }
}
