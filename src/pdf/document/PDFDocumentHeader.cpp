/*
 * Builds the version line, then a comment line of four raw bytes, each ended by PDFUtil::kLF.
 */
#include "pdf/document/PDFDocumentHeader.h"

#include "pdf/foundation/PDFUtil.h"

std::string PDFDocumentHeader::MakePDFCode() {
  std::string text;
  text.append("%PDF-1.5");
  text.append(PDFUtil::kLF);
  text.append("%");
  text.append("\x82\x9D\xF3\xC7");
  text.append(PDFUtil::kLF);
  return text;
}
