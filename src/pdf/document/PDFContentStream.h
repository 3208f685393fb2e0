#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

// The drawing operators of one page as a stream object, never compressed.
// It refers to nothing; Content stays after the write.
class PDFContentStream : public PDFNumberedObject {
public:
  // The operator text, written byte for byte; /Length counts its bytes, the last line end
  // included, and "endstream" follows it directly.
  std::string Content;

protected:
  std::string MakePDFCode() override;
};
