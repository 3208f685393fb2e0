#pragma once

#include <cstdint>
#include <memory>

#include "pdf/foundation/PDFWrittenObject.h"

// An object of the file that carries a number: it enters the write list by appending
// itself and takes its position there as its number. A subclass writes the text and, where
// it needs to, enters the write list in a way of its own and drops the references it holds.
class PDFNumberedObject : public PDFWrittenObject {
public:
  // Appends itself and takes its position as its number, at every call.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  int32_t GetObjectIndex_() override;

protected:
  // Appends this object at the end of the list and takes that position as its number.
  void TakeNumberIn(PDFObjectList& objects) { mObjectIndex = AppendTo(objects); }

  int32_t mObjectIndex = 0;
};
