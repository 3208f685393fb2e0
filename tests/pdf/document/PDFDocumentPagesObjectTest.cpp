/*
 * Tests the page tree object. AddObjects_ gives it its list position and, when a shared resources
 * dictionary is set, appends that right after it. GetPDFCode_ lists each entry of Pages by the
 * page's number, counts the entries and keeps the busy cursor off while working. ClearReferences_
 * empties the list and drops the shared resources but keeps the number.
 */
#include "pdf/document/PDFDocumentPagesObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFResourcesDictionary.h"

namespace {

// A page tree numbered 2 and pages added after it as the writer adds them.
struct PageTree {
  std::shared_ptr<PDFDocumentPagesObject> tree = std::make_shared<PDFDocumentPagesObject>();
  std::shared_ptr<PDFDocumentInfoForPDFPage> context = std::make_shared<PDFDocumentInfoForPDFPage>();
  PDFObjectList objects;

  PageTree() {
    // Positions 0 and 1 are filled so the tree becomes number 2, and the context lets each page
    // name it as parent.
    document_test::FillTo(objects, 2);
    tree->AddObjects_(objects, nullptr);
    context->PagesObject = tree;
  }
  ~PageTree() { document_test::ReleaseAll(objects); }

  // The page takes the number given: its resources and content stream stand before it.
  std::shared_ptr<PDFPage> AddPage(int32_t number) {
    auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
    // For 6 the list is filled to 4: resources take 4, content 5 and the page 6. A later page 12
    // fills to 10 first.
    document_test::FillTo(objects, static_cast<size_t>(number) - 2);
    page->AddObjects_(objects, context);
    return page;
  }
};

TEST(PDFDocumentPagesObjectTest, ListsEachPageAsOftenAsItStandsInTheDocument) {
  struct Case {
    std::vector<int32_t> pageNumbers;
    std::vector<int32_t> listed;
    std::string text;
  };
  // Kids follow the order of Pages, not of the numbers, and a page listed twice is named and
  // counted twice.
  const std::vector<Case> cases = {
      {{}, {}, "2 0 obj << /Type /Pages /Kids [ ] /Count 0 >> endobj\n"},
      {{6}, {0}, "2 0 obj << /Type /Pages /Kids [ 6 0 R ] /Count 1 >> endobj\n"},
      {{6}, {0, 0}, "2 0 obj << /Type /Pages /Kids [ 6 0 R 6 0 R ] /Count 2 >> endobj\n"},
      {{6, 12}, {1, 0}, "2 0 obj << /Type /Pages /Kids [ 12 0 R 6 0 R ] /Count 2 >> endobj\n"},
  };
  for (const auto& c : cases) {
    PageTree file;
    std::vector<std::shared_ptr<PDFPage>> pages;
    for (const int32_t number : c.pageNumbers) pages.push_back(file.AddPage(number));
    for (const int32_t index : c.listed) file.tree->Pages.push_back(pages[static_cast<size_t>(index)]);
    EXPECT_EQ(file.tree->GetPDFCode_(64), c.text);
    // The offset given to GetPDFCode_ is recorded.
    EXPECT_EQ(file.tree->GetByteOffset_(), 64);
  }
}

TEST(PDFDocumentPagesObjectTest, SharedResourcesStandBeforeTheKidsAndGetANumberOfTheirOwn) {
  const auto tree = std::make_shared<PDFDocumentPagesObject>();
  tree->ResourcesDictionary = std::make_shared<PDFResourcesDictionary>();
  PDFObjectList objects;
  document_test::FillTo(objects, 2);
  tree->AddObjects_(objects, nullptr);
  // The tree is at 2 and the shared resources at 3, appended by the tree's own AddObjects_.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[3], tree->ResourcesDictionary);
  EXPECT_EQ(tree->GetPDFCode_(0), "2 0 obj << /Type /Pages /Resources 3 0 R /Kids [ ] /Count 0 >> endobj\n");
  document_test::ReleaseAll(objects);
}

TEST(PDFDocumentPagesObjectTest, ANilPageRaisesTheNilObjectExceptionAndTurnsTheBusyCursorOnAgain) {
  const auto tree = std::make_shared<PDFDocumentPagesObject>();
  tree->Pages.push_back(nullptr);
  std::vector<bool> switches;
  // The hook records each busy-cursor switch: false when writing starts, true as the exception
  // leaves.
  fw::AutoBusyCursor::SetHook([&switches](bool on) { switches.push_back(on); });
  EXPECT_THROW(tree->GetPDFCode_(0), fw::NilObjectException);
  // The hook is removed before the checks, because its lambda refers to a local vector that does
  // not outlive this test.
  fw::AutoBusyCursor::SetHook(nullptr);
  EXPECT_EQ(switches, (std::vector<bool>{false, true}));
  EXPECT_TRUE(fw::AutoBusyCursor::Enabled());
}

TEST(PDFDocumentPagesObjectTest, ClearingEmptiesThePagesAndDropsTheSharedResources) {
  PageTree file;
  file.tree->Pages.push_back(file.AddPage(6));
  file.tree->ResourcesDictionary = std::make_shared<PDFResourcesDictionary>();
  file.tree->ClearReferences_();
  EXPECT_TRUE(file.tree->Pages.empty());
  EXPECT_EQ(file.tree->ResourcesDictionary, nullptr);
  // Clearing keeps the number the tree was given.
  EXPECT_EQ(file.tree->GetObjectIndex_(), 2);
}

}  // namespace
