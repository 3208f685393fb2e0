#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFUnnumberedObject.h"

// The first 15 bytes of every file: the version line and a comment of four bytes above
// 127, which tells transfer programs that the file is binary.
class PDFDocumentHeader : public PDFUnnumberedObject {
protected:
  std::string MakePDFCode() override;
};
