#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

// An element of the write list that carries no number: the file header, the
// cross-reference section and the trailer. It enters the write list by appending itself,
// answers -1 for its number and remembers the byte offset its text was last made for.
class PDFUnnumberedObject : public PDFObject {
public:
  // Appends itself; it takes no number.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Records the offset, then answers MakePDFCode().
  std::string GetPDFCode_(int64_t byteOffset) override;
  // Always -1.
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
  // Refers to nothing here.
  void ClearReferences_() override;

protected:
  // The element's complete text.
  virtual std::string MakePDFCode() = 0;

  int64_t mByteOffset = 0;
};
