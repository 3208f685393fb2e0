#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/MemoryBlock.h"

class PDFTrueTypeCMapSubtable;

// A font's 'cmap' table: one subtable per encoding record, in record order.
class PDFTrueTypeCMap {
public:
  virtual ~PDFTrueTypeCMap() = default;

  // Appends a subtable for every record of the table. Records whose subtable lies outside
  // the table are skipped; an unsupported format raises PDFDocumentException 6, keeping the
  // subtables appended before it.
  virtual void ParseData(const fw::MemoryBlock& data);
  // The first subtable of those IDs, or none.
  virtual std::shared_ptr<PDFTrueTypeCMapSubtable> GetEncodingTable(int32_t platformID, int32_t platformSpecificID);

protected:
  std::vector<std::shared_ptr<PDFTrueTypeCMapSubtable>> EncodingTables;
};
