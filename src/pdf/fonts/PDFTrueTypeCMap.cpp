#include "pdf/fonts/PDFTrueTypeCMap.h"

#include "framework/core/AutoBusyCursor.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "pdf/fonts/PDFUtilFonts.h"
#include "pdf/fonts/SfntReading.h"

namespace {

constexpr int64_t kFirstRecord = 4;
constexpr int64_t kRecordSize = 8;
constexpr int64_t kSharedSubtableAllowance = 16;

}  // namespace

void PDFTrueTypeCMap::ParseData(const fw::MemoryBlock& data) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  if (!sfnt::Fits(data, 2, 2)) return;
  const int64_t count = sfnt::U16(data, 2);
  // Records may share a subtable (Unicode tables under platforms 0 and 3 usually do), but
  // thousands of records over one long stretch of bytes would parse it thousands of
  // times: once the subtables read add up to many times the table, the rest is skipped.
  const int64_t budget = kSharedSubtableAllowance * data.Size();
  int64_t subtableBytes = 0;
  // A count larger than the table holds stops at the last whole record.
  for (int64_t k = 0; k < count && subtableBytes <= budget &&
                      sfnt::Fits(data, kFirstRecord + kRecordSize * k, kRecordSize);
       ++k) {
    if (auto subtable = PDFUtil::ParseEncodingSubtable(data, kFirstRecord + kRecordSize * k)) {
      subtableBytes += subtable->RawData->Size();
      EncodingTables.push_back(std::move(subtable));
    }
  }
}

std::shared_ptr<PDFTrueTypeCMapSubtable> PDFTrueTypeCMap::GetEncodingTable(int32_t platformID,
                                                                           int32_t platformSpecificID) {
  fw::AutoBusyCursor::Suspension busyCursorOff;
  for (const auto& subtable : EncodingTables)
    if (subtable->PlatformID == platformID && subtable->PlatformSpecificID == platformSpecificID) return subtable;
  return nullptr;
}
