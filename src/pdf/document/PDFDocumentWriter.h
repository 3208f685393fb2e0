#pragma once

#include <memory>
#include <string>

#include "pdf/foundation/PDFObject.h"

namespace fw {
class FolderItem;
class Writeable;
}  // namespace fw

class PDFDocument;
class PDFDocumentException;
class PDFWriteEventListener;

// Turns one document into a PDF file: builds the write list (header, catalog, page tree,
// outline, every page with its resources and content, information dictionary,
// cross-reference section, trailer), so that every object's number is its position in the
// list, then writes each element's text at its running byte offset, and clears the list.
//
// A writer serves one write. So does a document: the write empties its pages' content
// lists, so a document that a write has started on before, or that holds a page of one,
// is refused (kAlreadyWritten). Refused as well, before anything is built, because readers
// reject such a file: a document without pages (kNoPages), a page listed twice
// (kPageListedTwice), a page whose physical size is not finite and above 0 or whose sizes
// and margins are beyond the numbers readers take (kInvalidPageSize), and a written outline
// with a node whose target page is not in the document (kOutlineTargetOutside). Every
// PDFDocumentException of a write is reported to the listener, when one is given, and the
// write answers false; other exceptions pass to the caller.
// However the write ends, the elements of the write list drop their references to each
// other.
class PDFDocumentWriter {
public:
  virtual ~PDFDocumentWriter() = default;

  // Writes a new file beside the target and puts it in the target's place only when the
  // whole write succeeded and the file was closed without error; otherwise the target is
  // left as it was and the new file removed. False without a SourceDocument, and for a
  // target that cannot take the file (a folder, a missing folder, one that refuses new
  // files): then nothing is built, the document stays unwritten and the listener is not
  // called.
  virtual bool WriteToFile(const fw::FolderItem& file, const std::shared_ptr<PDFWriteEventListener>& listener);
  // After WriteToFile answered false: the system's error number of the new file's creation,
  // or of the write, sync, close or rename that failed (ENOSPC, EROFS, ...); 0 when the
  // system refused nothing (a PDFDocumentException, a cancel, a target refused for what it
  // is).
  int FileErrorNumber() const { return mFileErrorNumber; }
  // False without a SourceDocument or a target; then nothing is built and the listener
  // is not called.
  virtual bool WriteDocument(fw::Writeable* target, const std::shared_ptr<PDFWriteEventListener>& listener);
  // The whole file into text; on failure text keeps what it held.
  virtual bool WriteToString(std::string& text, const std::shared_ptr<PDFWriteEventListener>& listener);

  // Handed to the fonts through the page context; nothing in the program sets it.
  bool EmbedFonts = false;
  std::shared_ptr<PDFDocument> SourceDocument;

protected:
  // Raises kAlreadyWritten, kNoPages, kPageListedTwice, kInvalidPageSize,
  // kOutlineTargetOutside or (for an outline item's position) kInvalidPlacement before
  // anything is built.
  virtual PDFObjectList CreateObjectArray();
  // Every element drops its references, so the cycles between the objects are broken.
  virtual void DeleteObjectArray(PDFObjectList& objects);

private:
  // Writes the texts in list order; false on a failure, a write error or a cancel.
  bool writeElements(const PDFObjectList& objects, fw::Writeable& target,
                     const std::shared_ptr<PDFWriteEventListener>& listener);
  void appendObjects(PDFObjectList& objects);
  void refuseUnwritableDocument();
  static void refusePagesListedTwice(PDFDocument& document);
  static void refuseInvalidPageSizes(PDFDocument& document);
  static void refuseUnwritableOutline(PDFDocument& document);
  static void report(const std::shared_ptr<PDFWriteEventListener>& listener, const PDFDocumentException& e);

  // Copied into the page context, where nothing reads it: streams stay uncompressed.
  bool Compress = false;
  int mFileErrorNumber = 0;
};
