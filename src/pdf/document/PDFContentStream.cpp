/*
 * Builds the text of one content stream object: the object head with /Length, the stream keyword,
 * Content unchanged, then endstream and endobj.
 */
#include "pdf/document/PDFContentStream.h"

#include "pdf/foundation/PDFUtil.h"

std::string PDFContentStream::MakePDFCode() {
  std::string text;
  text.reserve(Content.size() + 64);
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << /Length ");
  // /Length is Content's byte count, so a 120-byte Content gives a length of 120 whatever
  // characters it holds.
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
