/*
 * Builds the information dictionary. The constructor copies the document's strings, so later
 * changes to the document do not reach this object. MakePDFCode writes the creation and
 * modification dates from one stamp taken at build time. Each non-empty string is written as an
 * encoded entry, and empty ones are left out.
 */
#include "pdf/document/PDFDocumentInfoObject.h"

#include <algorithm>

#include "framework/core/Date.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/foundation/PDFUtil.h"

namespace {

// The local date and time as fourteen digits, year first, without a time zone.
std::string dateStamp() {
  // fw::Date's SQL form has its dashes, colons and spaces removed, leaving only the digits.
  std::string stamp = fw::Date().SQLDateTime();
  std::erase_if(stamp, [](char c) { return c == '-' || c == ':' || c == ' '; });
  return stamp;
}

// An empty value writes nothing, not even its key.
void appendEntry(std::string& text, std::string_view keyText, const std::string& value) {
  if (value.empty()) return;
  text.append(keyText);
  text.append(PDFUtil::EncodeStringForPDF(value));
  text.append(") ");
}

}  // namespace

PDFDocumentInfoObject::PDFDocumentInfoObject(const std::shared_ptr<PDFDocument>& doc) {
  // Without a document every string stays empty, so only the two dates are written.
  if (!doc) return;
  mDocumentTitle = doc->Title;
  mDocumentAuthor = doc->Author;
  mDocumentSubject = doc->Subject;
  mDocumentKeywords = doc->Keywords;
  mDocumentCreator = doc->CreatorApp;
  // An empty ProducerApp falls back to CreatorApp; when both are empty, no /Producer is written.
  mDocumentProducer = doc->ProducerApp.empty() ? doc->CreatorApp : doc->ProducerApp;
}

std::string PDFDocumentInfoObject::MakePDFCode() {
  // A single stamp makes /CreationDate and /ModDate identical.
  const std::string stamp = dateStamp();
  std::string text;
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj << ");
  text.append("/CreationDate (D:");
  text.append(stamp);
  text.append(") ");
  text.append("/ModDate (D:");
  text.append(stamp);
  text.append(") ");
  appendEntry(text, "/Title (", mDocumentTitle);
  appendEntry(text, "/Author (", mDocumentAuthor);
  appendEntry(text, "/Subject (", mDocumentSubject);
  appendEntry(text, "/Keywords (", mDocumentKeywords);
  appendEntry(text, "/Creator (", mDocumentCreator);
  appendEntry(text, "/Producer (", mDocumentProducer);
  text.append(">> endobj");
  text.append(PDFUtil::kLF);
  return text;
}
