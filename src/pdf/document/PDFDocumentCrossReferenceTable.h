#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

// The file's one cross-reference section: a free head and one 20-byte entry with the byte
// offset of every numbered element of the write list, in list order.
class PDFDocumentCrossReferenceTable : public PDFObject {
public:
  int64_t GetByteOffset_() override;
  // Appends itself; it takes no number.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Always -1.
  int32_t GetObjectIndex_() override;
  // Counts the entries anew. An offset past ten digits raises PDFDocumentException
  // kFileTooLarge.
  std::string GetPDFCode_(int64_t byteOffset) override;
  // The in-use entries of the last text (the free head not counted); 0 before it.
  virtual int32_t GetDocumentObjectCount();
  // Empties ObjectArray, which may hold the table itself.
  void ClearReferences_() override;

  // The write list, its numbered elements already numbered and written.
  PDFObjectList ObjectArray;

protected:
  int64_t mByteOffset = 0;
  int32_t mDocumentObjectCount = 0;
};
