#include "pdf/fonts/PDFTrueTypeCMap.h"

#include "framework/core/AutoBusyCursor.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SfntReading.h"

namespace {

constexpr int64_t kFirstRecord = 4;
constexpr int64_t kRecordSize = 8;

}  // namespace

void PDFTrueTypeCMap::ParseData(const fw::MemoryBlock& data) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  if (!sfnt::Fits(data, 2, 2)) return;
  const int64_t count = sfnt::U16(data, 2);
  // A count larger than the table holds stops at the last whole record.
  for (int64_t k = 0; k < count && sfnt::Fits(data, kFirstRecord + kRecordSize * k, kRecordSize); ++k) {
    if (auto subtable = PDFUtil::ParseEncodingSubtable(data, kFirstRecord + kRecordSize * k))
      EncodingTables.push_back(std::move(subtable));
  }
}

std::shared_ptr<PDFTrueTypeCMapSubtable> PDFTrueTypeCMap::GetEncodingTable(int32_t platformID,
                                                                           int32_t platformSpecificID) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  for (const auto& subtable : EncodingTables)
    if (subtable->PlatformID == platformID && subtable->PlatformSpecificID == platformSpecificID) return subtable;
  return nullptr;
}
