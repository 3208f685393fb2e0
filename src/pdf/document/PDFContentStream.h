#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

// The drawing operators of one page as a stream object, never compressed.
class PDFContentStream : public PDFObject {
public:
  int32_t GetObjectIndex_() override;
  // Appends itself and takes its position as its number, at every call.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  std::string GetPDFCode_(int64_t byteOffset) override;
  int64_t GetByteOffset_() override;
  // Refers to nothing; Content stays.
  void ClearReferences_() override;

  // The operator text, written byte for byte; /Length counts its bytes, the last line end
  // included, and "endstream" follows it directly.
  std::string Content;

protected:
  int32_t mObjectIndex = 0;
  int64_t mByteOffset = 0;
};
