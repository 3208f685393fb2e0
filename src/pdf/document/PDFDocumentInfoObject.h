#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

class PDFDocument;

// The information dictionary: the creation and modification date of the file and the
// document's strings, copied when the object is made. It refers to no other object.
class PDFDocumentInfoObject : public PDFObject {
public:
  // Copies the document's strings; the producer is the creator when ProducerApp is
  // empty. None leaves all of them empty.
  explicit PDFDocumentInfoObject(const std::shared_ptr<PDFDocument>& doc);

  // Reads the clock (fw::Date) each time.
  std::string GetPDFCode_(int64_t byteOffset) override;
  int32_t GetObjectIndex_() override;
  int64_t GetByteOffset_() override;
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  void ClearReferences_() override;

  std::string mDocumentCreator;
  std::string mDocumentProducer;

protected:
  int64_t mByteOffset = 0;
  int32_t mObjectIndex = 0;
  std::string mDocumentAuthor;
  std::string mDocumentTitle;
  std::string mDocumentSubject;
  std::string mDocumentKeywords;
};
