#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

// The first 15 bytes of every file: the version line and a comment of four bytes above
// 127, which tells transfer programs that the file is binary.
class PDFDocumentHeader : public PDFObject {
public:
  std::string GetPDFCode_(int64_t byteOffset) override;
  // Appends itself; it takes no number.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Always -1.
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
  void ClearReferences_() override;

protected:
  int64_t mByteOffset = 0;
};
