#pragma once

class PDFDocumentException;

// Follows a write: may cancel it, and learns why it failed.
class PDFWriteEventListener {
public:
  virtual ~PDFWriteEventListener() = default;

  // Called after each element of the write list reached the target, with the element's
  // position divided by the last position; answering true cancels the write.
  virtual bool WriteProgress(double fraction) = 0;
  // Called once when a PDFDocumentException ends the write.
  virtual void WriteFailed(const PDFDocumentException& e) = 0;
};
