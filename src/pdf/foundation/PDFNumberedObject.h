#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

// An object of the file that carries a number: it enters the write list by appending
// itself and takes its position there as its number, and it remembers the byte offset its
// text was last made for. A subclass writes the text and, where it needs to, enters the
// write list in a way of its own and drops the references it holds.
class PDFNumberedObject : public PDFObject {
public:
  // Appends itself and takes its position as its number, at every call.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Records the offset, then answers MakePDFCode().
  std::string GetPDFCode_(int64_t byteOffset) override;
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
  // Refers to nothing here.
  void ClearReferences_() override;

protected:
  // The object's complete text, from its number up to the line end after "endobj".
  virtual std::string MakePDFCode() = 0;
  // Appends this object at the end of the list and takes that position as its number.
  void TakeNumberIn(PDFObjectList& objects) { mObjectIndex = AppendTo(objects); }

  int32_t mObjectIndex = 0;
  int64_t mByteOffset = 0;
};
