#include "pdf/document/PDFDocumentWriter.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/BackgroundTasks.h"
#include "framework/core/FileReplacement.h"
#include "framework/core/FolderItem.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/Writeable.h"
#include "pdf/document/PDFBufferedStringWriter.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentCatalogObject.h"
#include "pdf/document/PDFDocumentCrossReferenceTable.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentFooter.h"
#include "pdf/document/PDFDocumentHeader.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFDocumentInfoObject.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentPagesObject.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFWriteEventListener.h"
#include "pdf/foundation/PDFUtil.h"

bool PDFDocumentWriter::WriteToFile(const fw::FolderItem& file,
                                    const std::shared_ptr<PDFWriteEventListener>& listener) {
  mFileErrorNumber = 0;
  if (!SourceDocument) return false;
  // The write uses the document up, so a target known to refuse the file must turn it away
  // before the write starts, as a missing folder does: the document can then go elsewhere.
  // A folder passes the new file's creation beside it and fails only at the final rename.
  if (file.Directory()) return false;
  // A failed or cancelled write must not cost the user the file that stood there before.
  const std::unique_ptr<fw::FileReplacement> replacement =
      fw::FileReplacement::Begin(file, fw::Durability::Kept, &mFileErrorNumber);
  if (!replacement) return false;
  if (!WriteDocument(&replacement->Stream(), listener)) {
    mFileErrorNumber = replacement->Stream().WriteErrorNumber();
    return false;
  }
  if (replacement->Commit()) return true;
  mFileErrorNumber = replacement->ErrorNumber();
  return false;
}

PDFObjectList PDFDocumentWriter::CreateObjectArray() {
  refuseUnwritableDocument();
  PDFObjectList objects;
  try {
    appendObjects(objects);
  } catch (...) {
    // The elements built so far refer to each other; nothing else will release them.
    DeleteObjectArray(objects);
    throw;
  }
  return objects;
}

void PDFDocumentWriter::refuseUnwritableDocument() {
  PDFDocument& document = fw::Deref(SourceDocument);
  // An earlier write, finished or not, emptied the pages' content lists; writing again
  // would give blank pages without a word. A page shared with a document written before
  // is just as empty.
  bool written = document.WriteStarted();
  const int32_t pageCount = document.PageCount();
  for (int32_t i = 0; i < pageCount && !written; ++i) written = fw::Deref(document.Page(i)).WriteStarted();
  if (written)
    throw PDFDocumentException("The document has been written already.", PDFDocumentException::kAlreadyWritten);
  if (pageCount == 0) throw PDFDocumentException("The document has no pages.", PDFDocumentException::kNoPages);
  refusePagesListedTwice(document);
  refuseInvalidPageSizes(document);
  refuseUnwritableOutline(document);
  document.MarkWriteStarted();
}

void PDFDocumentWriter::refusePagesListedTwice(PDFDocument& document) {
  // The page list refuses a second entry of a page, but a subclass may keep its own list.
  // Readers reject a page tree that names one page twice.
  std::unordered_map<const PDFPage*, int32_t> firstListed;
  const int32_t pageCount = document.PageCount();
  for (int32_t i = 0; i < pageCount; ++i) {
    const std::shared_ptr<PDFPage> page = document.Page(i);
    if (!page) continue;
    const auto [first, isNew] = firstListed.emplace(page.get(), i);
    if (!isNew)
      throw PDFDocumentException("Page " + std::to_string(i + 1) + " is page " + std::to_string(first->second + 1) +
                                     " again.",
                                 PDFDocumentException::kPageListedTwice);
  }
}

void PDFDocumentWriter::refuseInvalidPageSizes(PDFDocument& document) {
  // A MediaBox must enclose an area; readers reject one without. Every number the page
  // writes (the MediaBox, the margins' translation, the visible area's clip) must also be
  // one that readers take as written: a page 1e19 wide would be read 1981284352 wide.
  const auto writable = [](double number) { return PDFUtil::IsWritableNumber(number); };
  const int32_t pageCount = document.PageCount();
  for (int32_t i = 0; i < pageCount; ++i) {
    PDFPage& page = fw::Deref(document.Page(i));
    const bool encloses = page.PhysicalWidth() > 0.0 && page.PhysicalHeight() > 0.0;
    const double written[] = {page.PhysicalWidth(), page.PhysicalHeight(), page.MarginLeft(),
                              page.MarginBottom(), page.VisibleWidth,    page.VisibleHeight};
    if (!encloses || !std::all_of(std::begin(written), std::end(written), writable))
      throw PDFDocumentException("Page " + std::to_string(i + 1) + " has no valid size.",
                                 PDFDocumentException::kInvalidPageSize);
  }
}

void PDFDocumentWriter::refuseUnwritableOutline(PDFDocument& document) {
  const std::shared_ptr<PDFDocumentOutlineNode> root = document.Outline;
  if (!root) return;
  // The title the root's top-level item will carry; without one no outline is written.
  const std::string rootTitle = root->Title.empty() ? document.Title : root->Title;
  if (rootTitle.empty()) return;

  // A destination can only name a page of this file; any other would be written as object 0.
  const auto refuseOutside = [&](const PDFDocumentOutlineNode& node, const std::string& title) {
    if (node.TargetPage && document.PageIndex(node.TargetPage) < 0)
      throw PDFDocumentException("The outline node \"" + title + "\" points to a page that is not in the document.",
                                 PDFDocumentException::kOutlineTargetOutside);
  };
  // An item's position is a number of the file like a page's size: one that readers take
  // otherwise (qpdf refuses 1e19, mupdf and Ghostscript wrap it) would show another place.
  const auto refuseUnwritablePosition = [](const PDFDocumentOutlineNode& node) {
    if (!node.HasWritableDestination())
      throw PDFDocumentException(
          "The outline node \"" + node.Title + "\" has a position that is not finite or too large.",
          PDFDocumentException::kInvalidPlacement);
  };
  // The root's own position is never written: its top-level item shows the page's top.
  refuseOutside(*root, rootTitle);
  // A node reached twice is left to the numbering, which refuses it; none is left to it too.
  std::unordered_set<const PDFDocumentOutlineNode*> reached{root.get()};
  std::vector<PDFDocumentOutlineNode*> pending{root.get()};
  while (!pending.empty()) {
    PDFDocumentOutlineNode& node = *pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < node.Count(); ++i) {
      const std::shared_ptr<PDFDocumentOutlineNode> child = node.Child(i);
      if (!child || !reached.insert(child.get()).second) continue;
      refuseOutside(*child, child->Title);
      refuseUnwritablePosition(*child);
      pending.push_back(child.get());
    }
  }
}

void PDFDocumentWriter::appendObjects(PDFObjectList& objects) {
  PDFDocument& document = fw::Deref(SourceDocument);

  std::make_shared<PDFDocumentHeader>()->AddObjects_(objects, nullptr);
  const auto catalog = std::make_shared<PDFDocumentCatalogObject>();
  catalog->AddObjects_(objects, nullptr);
  const auto pagesObject = std::make_shared<PDFDocumentPagesObject>();
  catalog->PagesObject = pagesObject;
  pagesObject->AddObjects_(objects, nullptr);

  const std::shared_ptr<PDFDocumentOutlineNode> outline = document.Outline;
  if (outline && outline->Title.empty()) outline->Title = document.Title;
  if (outline && !outline->Title.empty()) {
    catalog->OutlinesObject = outline;
    outline->AddObjects_(objects, nullptr);
  } else {
    catalog->OutlinesObject = nullptr;
  }

  const auto info = std::make_shared<PDFDocumentInfoForPDFPage>();
  info->PagesObject = pagesObject;
  info->ResourcesObject = pagesObject->ResourcesDictionary;
  info->EmbedFonts = EmbedFonts;
  info->Compress = Compress;

  {
    const fw::AutoBusyCursor::Suspension busyCursorOff;
    const int32_t pageCount = document.PageCount();
    for (int32_t i = 0; i < pageCount; ++i) {
      const std::shared_ptr<PDFPage> page = document.Page(i);
      fw::Deref(page).AddObjects_(objects, info);
      pagesObject->Pages.push_back(page);
      fw::YieldToBackgroundTasks();
    }
  }

  const auto documentInfo = std::make_shared<PDFDocumentInfoObject>(SourceDocument);
  documentInfo->AddObjects_(objects, nullptr);
  const auto xrefTable = std::make_shared<PDFDocumentCrossReferenceTable>();
  xrefTable->ObjectArray = objects;
  xrefTable->AddObjects_(objects, nullptr);
  // The table's copy of the list lacks the table and the trailer; both carry no number,
  // and only numbered elements have entries.
  const auto footer = std::make_shared<PDFDocumentFooter>();
  footer->XrefTable = xrefTable;
  footer->DocumentInfoObject = documentInfo;
  footer->DocumentCatalogObject = catalog;
  footer->AddObjects_(objects, nullptr);
}

bool PDFDocumentWriter::WriteDocument(fw::Writeable* target, const std::shared_ptr<PDFWriteEventListener>& listener) {
  if (!SourceDocument || target == nullptr) return false;

  PDFObjectList objects;
  try {
    objects = CreateObjectArray();
  } catch (const PDFDocumentException& e) {
    report(listener, e);
    DeleteObjectArray(objects);
    return false;
  }

  bool ok = false;
  try {
    ok = writeElements(objects, *target, listener) && !target->WriteError();
  } catch (const PDFDocumentException& e) {
    // Raised by the listener or the target rather than by an element.
    report(listener, e);
    ok = false;
  } catch (...) {
    // Left in place, the image objects and their images would keep each other alive.
    DeleteObjectArray(objects);
    throw;
  }

  try {
    DeleteObjectArray(objects);
  } catch (const PDFDocumentException& e) {
    report(listener, e);
    return false;
  }
  return ok;
}

bool PDFDocumentWriter::writeElements(const PDFObjectList& objects, fw::Writeable& target,
                                      const std::shared_ptr<PDFWriteEventListener>& listener) {
  if (objects.empty()) return true;
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  const size_t last = objects.size() - 1;
  int64_t offset = 0;
  for (size_t i = 0; i <= last; ++i) {
    try {
      // One element's text at a time: an image's data is the largest part of the file. The
      // next offset counts the bytes that went to the target.
      int64_t written = 0;
      objects[i]->WritePDFCode_(offset, [&](std::string_view piece) {
        target.Write(piece);
        written += static_cast<int64_t>(piece.size());
      });
      offset += written;
    } catch (const PDFDocumentException& e) {
      report(listener, e);
      return false;
    }
    if (target.WriteError()) return false;
    if (listener && listener->WriteProgress(static_cast<double>(i) / static_cast<double>(last))) return false;
    fw::YieldToBackgroundTasks();
  }
  return true;
}

void PDFDocumentWriter::DeleteObjectArray(PDFObjectList& objects) {
  {
    const fw::AutoBusyCursor::Suspension busyCursorOff;
    for (const std::shared_ptr<PDFObject>& element : objects) {
      element->ClearReferences_();
      fw::YieldToBackgroundTasks();
    }
  }
  objects.clear();
}

bool PDFDocumentWriter::WriteToString(std::string& text, const std::shared_ptr<PDFWriteEventListener>& listener) {
  if (!SourceDocument) return false;
  PDFBufferedStringWriter collector;
  if (!WriteDocument(&collector, listener)) return false;
  text = collector.DataString();
  return true;
}

void PDFDocumentWriter::report(const std::shared_ptr<PDFWriteEventListener>& listener, const PDFDocumentException& e) {
  if (listener) listener->WriteFailed(e);
}
