#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class FolderItem;
}

class PDFDocumentOutlineNode;
class PDFPage;

// The in-memory PDF document: its pages, the strings of its information dictionary and
// the root of its outline. The writer reaches the document through a shared reference, so
// a document must be made with std::make_shared.
//
// The page list is 0-based. An index outside it raises fw::OutOfBoundsException. The short
// names and the composite operations call the primary ones through virtual dispatch.
// A page stands in the list at most once: appending or inserting one that is there already
// raises PDFDocumentException kPageListedTwice and leaves the list as it was (AppendPages
// keeps the pages it appended before the refused one).
class PDFDocument : public std::enable_shared_from_this<PDFDocument> {
public:
  // An empty page list and an outline root with an empty title and no target page.
  PDFDocument();
  virtual ~PDFDocument() = default;

  // Writes the document to the file; true when the whole file was written.
  virtual bool SavePDF(const fw::FolderItem& file);
  // As SavePDF; when it fails, `errorNumber` is the system's answer to the file's creation
  // or to the write that failed (ENOSPC, EROFS, ...), 0 when the system refused nothing.
  bool SavePDF(const fw::FolderItem& file, int& errorNumber);
  // The whole PDF text, or "" when the write failed.
  virtual std::string GeneratePDFCode();

  virtual void AppendPage(const std::shared_ptr<PDFPage>& page);
  virtual void RemovePage(int32_t index);
  // Removes the first entry that is this very page; nothing when it is not there.
  virtual void RemovePage(const std::shared_ptr<PDFPage>& page);
  virtual int32_t PageCount();
  virtual std::shared_ptr<PDFPage> Page(int32_t index);
  // Valid indexes run from 0 to PageCount(); the entries from there on move one back.
  virtual void InsertPage(int32_t index, const std::shared_ptr<PDFPage>& page);
  // The index of the first entry that is this very page, -1 when there is none.
  virtual int32_t PageIndex(const std::shared_ptr<PDFPage>& page);
  virtual void Append(const std::shared_ptr<PDFPage>& page);
  virtual void Insert(int32_t index, const std::shared_ptr<PDFPage>& page);
  virtual int32_t Count();
  virtual void Remove(int32_t index);
  virtual void Remove(const std::shared_ptr<PDFPage>& page);
  virtual void AppendPages(const std::vector<std::shared_ptr<PDFPage>>& pages);

  // A document is written once: the write empties its pages' content lists. The writer
  // marks the document when it starts to build the file and refuses one marked before.
  bool WriteStarted() const { return mWriteStarted; }
  void MarkWriteStarted() { mWriteStarted = true; }

  std::string Author;
  // Also the outline root's title when that is empty at write time.
  std::string Title;
  std::string Subject;
  std::string Keywords;
  std::shared_ptr<PDFDocumentOutlineNode> Outline;
  // Also the producer when ProducerApp is empty.
  std::string CreatorApp;
  std::string ProducerApp;

protected:
  // Raises kPageListedTwice for a page PageIndex finds.
  void refuseListedPage(const std::shared_ptr<PDFPage>& page);

  std::vector<std::shared_ptr<PDFPage>> mPages;
  bool mWriteStarted = false;
};
