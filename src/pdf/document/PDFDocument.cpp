/*
 * Holds the document's page list and starts its writes. SavePDF and GeneratePDFCode each make a
 * fresh PDFDocumentWriter, hand it this document through shared_from_this and answer what its
 * write answers. That is why a document must be owned by a shared_ptr before either is called.
 * Appending and inserting check for duplicates through refuseListedPage, which reads PageIndex;
 * the short names forward to the primary methods.
 */
#include "pdf/document/PDFDocument.h"

#include <algorithm>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/FolderItem.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"

PDFDocument::PDFDocument() : Outline(std::make_shared<PDFDocumentOutlineNode>("", nullptr)) {}

bool PDFDocument::SavePDF(const fw::FolderItem& file) {
  int errorNumber = 0;
  return SavePDF(file, errorNumber);
}

// The file-only overload reaches here with a discarded error number; the number is read from the
// writer after the write, successful or not.
bool PDFDocument::SavePDF(const fw::FolderItem& file, int& errorNumber) {
  PDFDocumentWriter writer;
  writer.SourceDocument = shared_from_this();
  const bool written = writer.WriteToFile(file, nullptr);
  errorNumber = writer.FileErrorNumber();
  return written;
}

// On failure any partial text in `text` is dropped, so the caller sees "" rather than a truncated
// file.
std::string PDFDocument::GeneratePDFCode() {
  PDFDocumentWriter writer;
  writer.SourceDocument = shared_from_this();
  std::string text;
  if (!writer.WriteToString(text, nullptr)) return "";
  return text;
}

// Refusal comes before the push, so a refused page leaves the list unchanged.
void PDFDocument::AppendPage(const std::shared_ptr<PDFPage>& page) {
  refuseListedPage(page);
  mPages.push_back(page);
}

void PDFDocument::RemovePage(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(mPages.size())) throw fw::OutOfBoundsException();
  mPages.erase(mPages.begin() + index);
}

// PageIndex finds the first entry holding the same pointer; -1 means absent, and nothing is
// removed.
void PDFDocument::RemovePage(const std::shared_ptr<PDFPage>& page) {
  const int32_t index = PageIndex(page);
  if (index >= 0) RemovePage(index);
}

int32_t PDFDocument::PageCount() { return static_cast<int32_t>(mPages.size()); }

std::shared_ptr<PDFPage> PDFDocument::Page(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(mPages.size())) throw fw::OutOfBoundsException();
  return mPages[static_cast<size_t>(index)];
}

// The index is checked before the duplicate, so an out-of-range index raises
// fw::OutOfBoundsException even for a page already listed. Index PageCount() appends.
void PDFDocument::InsertPage(int32_t index, const std::shared_ptr<PDFPage>& page) {
  if (index < 0 || index > static_cast<int32_t>(mPages.size())) throw fw::OutOfBoundsException();
  refuseListedPage(page);
  mPages.insert(mPages.begin() + index, page);
}

int32_t PDFDocument::PageIndex(const std::shared_ptr<PDFPage>& page) {
  const auto found = std::find(mPages.begin(), mPages.end(), page);
  if (found == mPages.end()) return -1;
  return static_cast<int32_t>(found - mPages.begin());
}

// Skipped for a null pointer; otherwise any listed occurrence raises kPageListedTwice.
void PDFDocument::refuseListedPage(const std::shared_ptr<PDFPage>& page) {
  if (page && PageIndex(page) >= 0)
    throw PDFDocumentException("The page is in the document already.", PDFDocumentException::kPageListedTwice);
}

void PDFDocument::Append(const std::shared_ptr<PDFPage>& page) { AppendPage(page); }

void PDFDocument::Insert(int32_t index, const std::shared_ptr<PDFPage>& page) { InsertPage(index, page); }

int32_t PDFDocument::Count() { return PageCount(); }

void PDFDocument::Remove(int32_t index) { RemovePage(index); }

void PDFDocument::Remove(const std::shared_ptr<PDFPage>& page) { RemovePage(page); }

// Each page is appended in order and background tasks run between pages; a refused page stops the
// loop, keeping the earlier ones.
void PDFDocument::AppendPages(const std::vector<std::shared_ptr<PDFPage>>& pages) {
  for (const auto& page : pages) {
    AppendPage(page);
    fw::YieldToBackgroundTasks();
  }
}
