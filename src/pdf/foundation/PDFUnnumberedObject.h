#pragma once

#include <cstdint>
#include <memory>

#include "pdf/foundation/PDFWrittenObject.h"

// An element of the write list that carries no number: the file header, the
// cross-reference section and the trailer.
class PDFUnnumberedObject : public PDFWrittenObject {
public:
  // Appends itself; it takes no number.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Always -1.
  int32_t GetObjectIndex_() override;
};
