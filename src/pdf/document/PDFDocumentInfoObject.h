#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFDocument;

// The information dictionary: the creation and modification date of the file and the
// document's strings, copied when the object is made. It refers to no other object.
class PDFDocumentInfoObject : public PDFNumberedObject {
public:
  // Copies the document's strings; the producer is the creator when ProducerApp is
  // empty. None leaves all of them empty.
  explicit PDFDocumentInfoObject(const std::shared_ptr<PDFDocument>& doc);

  std::string mDocumentCreator;
  std::string mDocumentProducer;

protected:
  // Reads the clock (fw::Date) each time.
  std::string MakePDFCode() override;

  std::string mDocumentAuthor;
  std::string mDocumentTitle;
  std::string mDocumentSubject;
  std::string mDocumentKeywords;
};
