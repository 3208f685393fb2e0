#include "pdf/document/PDFDocumentHeader.h"

#include "pdf/foundation/PDFUtil.h"

std::string PDFDocumentHeader::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  std::string text;
  text.append("%PDF-1.5");
  text.append(PDFUtil::kLF);
  text.append("%");
  text.append("\x82\x9D\xF3\xC7");
  text.append(PDFUtil::kLF);
  return text;
}

void PDFDocumentHeader::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  AppendTo(objects);
}

int32_t PDFDocumentHeader::GetObjectIndex_() { return -1; }

int64_t PDFDocumentHeader::GetByteOffset_() { return mByteOffset; }

void PDFDocumentHeader::ClearReferences_() {}
