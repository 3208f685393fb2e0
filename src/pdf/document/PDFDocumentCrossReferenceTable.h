#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFUnnumberedObject.h"

// The file's one cross-reference section: a free head and one 20-byte entry with the byte
// offset of every numbered element of the write list, in list order.
class PDFDocumentCrossReferenceTable : public PDFUnnumberedObject {
public:
  // The in-use entries of the last text (the free head not counted); 0 before it.
  virtual int32_t GetDocumentObjectCount();
  // Empties ObjectArray, which may hold the table itself.
  void ClearReferences_() override;

  // The write list, its numbered elements already numbered and written.
  PDFObjectList ObjectArray;

protected:
  // Counts the entries anew. An offset past ten digits raises PDFDocumentException
  // kFileTooLarge.
  std::string MakePDFCode() override;

  int32_t mDocumentObjectCount = 0;
};
