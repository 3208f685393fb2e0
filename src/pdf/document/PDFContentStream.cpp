#include "pdf/document/PDFContentStream.h"

#include "pdf/foundation/PDFUtil.h"

int32_t PDFContentStream::GetObjectIndex_() { return mObjectIndex; }

void PDFContentStream::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  mObjectIndex = AppendTo(objects);
}

std::string PDFContentStream::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  std::string text;
  text.reserve(Content.size() + 64);
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << /Length ");
  text.append(PDFUtil::FStr(static_cast<double>(Content.size()), 3));
  text.append(" >>");
  text.append(PDFUtil::kLF);
  text.append("stream");
  text.append(PDFUtil::kLF);
  text.append(Content);
  text.append("endstream");
  text.append(PDFUtil::kLF);
  text.append("endobj");
  text.append(PDFUtil::kLF);
  return text;
}

int64_t PDFContentStream::GetByteOffset_() { return mByteOffset; }

void PDFContentStream::ClearReferences_() {}
