#pragma once

#include <cstdint>
#include <string>

#include "pdf/foundation/PDFObject.h"

// An element of the write list that makes its whole text in one function and remembers the
// byte offset that text was last made for. Whether it carries a number is for the subclass.
class PDFWrittenObject : public PDFObject {
public:
  // Records the offset, then answers MakePDFCode().
  std::string GetPDFCode_(int64_t byteOffset) override;
  int64_t GetByteOffset_() override;
  // Refers to nothing here.
  void ClearReferences_() override;

protected:
  // The element's complete text; a numbered object's runs from its number up to the line
  // end after "endobj".
  virtual std::string MakePDFCode() = 0;

  int64_t mByteOffset = 0;
};
