/*
 * Checks how PDFPage writes itself into a document's object list: the order of the objects it
 * appends, the content text its margins produce, the page text with its references, and when it
 * may be added again. Each writing test first builds a WriteList, then appends content objects to
 * the page, calls AddObjects_ with the shared context, and reads back the content stream and
 * GetPDFCode_. The context carries the page tree, and optionally shared resources and the font
 * flag, to every page. The remaining tests cover the error cases, the margin and size setters, and
 * the content list operations.
 */
#include "pdf/document/PDFPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFContentStream.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFDocumentPagesObject.h"
#include "pdf/document/PDFResourcesDictionary.h"

namespace {

using document_test::TestImage;

// The write list as the writer has it when the first page comes: header, catalog 1, page
// tree 2, and the context that points at the page tree.
struct WriteList {
  // A list position equals the object number. After construction the list holds three entries at
  // positions 0 to 2, so the first object a page adds is number 3.
  PDFObjectList objects;
  std::shared_ptr<PDFDocumentPagesObject> tree = std::make_shared<PDFDocumentPagesObject>();
  std::shared_ptr<PDFDocumentInfoForPDFPage> context = std::make_shared<PDFDocumentInfoForPDFPage>();

  // The page tree is added last so that it is object 2. Pointing the context at it gives every
  // page "/Parent 2 0 R".
  WriteList() {
    document_test::FillTo(objects, 2);
    tree->AddObjects_(objects, nullptr);
    context->PagesObject = tree;
  }
  ~WriteList() { document_test::ReleaseAll(objects); }

  // The page's content stream always sits just before the page in the list. For a page numbered 6,
  // this reads position 5.
  std::string ContentOf(const std::shared_ptr<PDFPage>& page) const {
    return std::static_pointer_cast<PDFContentStream>(
               objects[static_cast<size_t>(page->GetObjectIndex_() - 1)])
        ->Content;
  }
};

// Without shared resources the page appends its resources, then each image XObject, then its
// content stream, and itself last. Here they are numbers 3, 4, 5 and 6, which the page text then
// references.
TEST(PDFPageTest, ThePageWindowsPageNumbersResourcesImageContentAndItselfInThisOrder) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(1680.0, 2376.0, 0, 0, 0, 0);
  const auto image = TestImage::Make(1, "jpeg", 1680, 2376);
  page->Append(image);
  page->AddObjects_(file.objects, file.context);

  ASSERT_EQ(file.objects.size(), 7u);
  EXPECT_NE(std::dynamic_pointer_cast<PDFResourcesDictionary>(file.objects[3]), nullptr);
  EXPECT_EQ(file.objects[4], image->XObject());
  EXPECT_NE(std::dynamic_pointer_cast<PDFContentStream>(file.objects[5]), nullptr);
  EXPECT_EQ(file.objects[6], page);
  // With all four margins zero there is no translation or clip line, only the image's own drawing.
  EXPECT_EQ(file.ContentOf(page), "q /XObj0 Do Q\n");
  // The image is told the visible height: 2376 minus top 0 and bottom 0.
  EXPECT_EQ(image->LastPageHeight, 2376.0);
  EXPECT_EQ(page->GetPDFCode_(4321),
            "6 0 obj << /Type /Page /Parent 2 0 R /MediaBox [ 0 0 1680 2376 ] /Contents 5 0 R /Resources 3 0 R >> "
            "endobj\n");
  // GetPDFCode_ records the offset it is given as the page's byte offset.
  EXPECT_EQ(page->GetByteOffset_(), 4321);
}

// The visible size is the physical size minus both margins: 600 − 10 − 20 = 570 and 800 − 30 − 40
// = 730. The translation "cm" uses only left and bottom, because PDF's origin is bottom-left. A
// top margin alone therefore gives just the clip, and zero margins give empty content. The
// MediaBox always keeps the physical size.
TEST(PDFPageTest, MarginsGiveTheTranslationAndTheClipAtTheStartOfTheContent) {
  struct Case {
    int32_t left, right, top, bottom;
    double visibleWidth, visibleHeight;
    std::string content;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 600, 800, ""},
      {10, 20, 30, 40, 570, 730, "1 0 0 1 10 40 cm\n0 0 570 730 re W n\n"},
      {0, 0, 30, 0, 600, 770, "0 0 600 770 re W n\n"},
      {0, 0, 0, 40, 600, 760, "1 0 0 1 0 40 cm\n0 0 600 760 re W n\n"},
      {25, 0, 0, 0, 575, 800, "1 0 0 1 25 0 cm\n0 0 575 800 re W n\n"},
  };
  for (const auto& c : cases) {
    WriteList file;
    const auto page = std::make_shared<PDFPage>(600.0, 800.0, c.left, c.right, c.top, c.bottom);
    EXPECT_EQ(page->VisibleWidth, c.visibleWidth);
    EXPECT_EQ(page->VisibleHeight, c.visibleHeight);
    EXPECT_EQ(page->PhysicalWidth(), 600.0);
    EXPECT_EQ(page->PhysicalHeight(), 800.0);
    page->AddObjects_(file.objects, file.context);
    EXPECT_EQ(file.ContentOf(page), c.content);
    EXPECT_NE(page->GetPDFCode_(0).find("/MediaBox [ 0 0 600 800 ]"), std::string::npos);
  }
}

// A top margin of 100 leaves a visible height of 700. That yields a clip but no translation, and
// every image gets 700 and the context's EmbedFonts flag. The third image matches the first, so it
// is drawn again as XObj0.
TEST(PDFPageTest, HandsEveryContentObjectTheVisibleHeightAndTheFontFlagInOrder) {
  WriteList file;
  file.context->EmbedFonts = true;
  const auto page = std::make_shared<PDFPage>(600.0, 800.0, 0, 0, 100, 0);
  const auto first = TestImage::Make(0, "rgb", 2, 2);
  const auto second = TestImage::Make(0, "rgb", 3, 3);
  const auto sharing = TestImage::Make(0, "rgb", 2, 2);
  page->Append(first);
  page->Append(second);
  page->Append(sharing);
  page->AddObjects_(file.objects, file.context);

  // resources 3, two image XObjects 4 and 5 (the third image shares the first's), stream 6, page 7
  ASSERT_EQ(file.objects.size(), 8u);
  EXPECT_EQ(sharing->XObject(), first->XObject());
  EXPECT_EQ(file.ContentOf(page), "0 0 600 700 re W n\nq /XObj0 Do Q\nq /XObj1 Do Q\nq /XObj0 Do Q\n");
  for (const auto& image : {first, second, sharing}) {
    EXPECT_EQ(image->LastPageHeight, 700.0);
    EXPECT_TRUE(image->LastEmbedFonts);
  }
}

// The shared resources already sit at number 4, after a stub at 3. The page appends no resources
// of its own, so its content is 5 and the page is 6, with "/Resources 4 0 R".
TEST(PDFPageTest, TakesSharedResourcesWithoutAppendingThem) {
  WriteList file;
  const auto shared = std::make_shared<PDFResourcesDictionary>();
  file.objects.push_back(std::make_shared<document_test::StubObject>(-1, 0));
  shared->AddObjects_(file.objects, nullptr);
  file.context->ResourcesObject = shared;
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  page->AddObjects_(file.objects, file.context);
  ASSERT_EQ(file.objects.size(), 7u);
  EXPECT_NE(page->GetPDFCode_(0).find("/Contents 5 0 R /Resources 4 0 R >>"), std::string::npos);
}

// A second AddObjects_ while the page is marked adds nothing and keeps number 5. GetPDFCode_
// clears the mark, so the next call appends resources, content and page again, as 6, 7 and 8.
TEST(PDFPageTest, IsAddedOncePerWriteAndAgainAfterItsTextWasMade) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  EXPECT_FALSE(page->AlreadyAdded());
  page->AddObjects_(file.objects, file.context);
  EXPECT_TRUE(page->AlreadyAdded());
  page->AddObjects_(file.objects, file.context);
  EXPECT_EQ(file.objects.size(), 6u);
  EXPECT_EQ(page->GetObjectIndex_(), 5);

  page->GetPDFCode_(0);
  EXPECT_FALSE(page->AlreadyAdded());
  page->AddObjects_(file.objects, file.context);
  EXPECT_EQ(file.objects.size(), 9u);
  EXPECT_EQ(page->GetObjectIndex_(), 8);
}

// The page is marked before the context is checked, so the failed call leaves it marked with
// nothing appended. AutoBusyCursor reports enabled after the throw.
TEST(PDFPageTest, WithoutContextRaisesTheNilObjectExceptionAndStaysMarked) {
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  PDFObjectList objects;
  EXPECT_THROW(page->AddObjects_(objects, nullptr), fw::NilObjectException);
  EXPECT_TRUE(page->AlreadyAdded());
  EXPECT_TRUE(objects.empty());
  EXPECT_TRUE(fw::AutoBusyCursor::Enabled());
}

TEST(PDFPageTest, ANilContentObjectRaisesTheNilObjectException) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  // A null entry is accepted by Append and only raises when the objects are added.
  page->Append(nullptr);
  EXPECT_THROW(page->AddObjects_(file.objects, file.context), fw::NilObjectException);
}

TEST(PDFPageTest, TextOfAPageNeverAddedRaisesTheNilObjectException) {
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  EXPECT_THROW(page->GetPDFCode_(0), fw::NilObjectException);
}

// ClearReferences_ empties the content list and drops what GetPDFCode_ needs, so the page text
// raises again. The object number, 6 (resources 3, image 4, content 5, page 6), stays.
TEST(PDFPageTest, ClearingEmptiesTheContentAndDropsTheLinks) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  page->Append(TestImage::Make(0, "rgb"));
  page->AddObjects_(file.objects, file.context);
  page->GetPDFCode_(0);
  page->ClearReferences_();
  EXPECT_EQ(page->Count(), 0);
  EXPECT_THROW(page->GetPDFCode_(0), fw::NilObjectException);
  EXPECT_EQ(page->GetObjectIndex_(), 6);
}

// Setting a margin keeps the physical size: 600 − 25 − 20 = 555. Setting the physical size keeps
// the margins: 700 − 10 − 20 = 670. Setting VisibleWidth gives 500 + 10 + 20 = 530. Negative
// margins are kept as given: 800 + 5 = 805, then 900 + 5 = 905.
TEST(PDFPageTest, MarginAndSizeSettersKeepTheOtherMeasure) {
  auto page = std::make_shared<PDFPage>(600.0, 800.0, 10, 20, 0, 0);
  page->MarginLeft(25.0);
  EXPECT_EQ(page->VisibleWidth, 555.0);
  EXPECT_EQ(page->PhysicalWidth(), 600.0);
  page->MarginLeft(10.0);
  page->PhysicalWidth(700.0);
  EXPECT_EQ(page->VisibleWidth, 670.0);
  page->VisibleWidth = 500.0;
  EXPECT_EQ(page->PhysicalWidth(), 530.0);
  page->MarginTop(-5.0);
  EXPECT_EQ(page->VisibleHeight, 805.0);
  EXPECT_EQ(page->PhysicalHeight(), 800.0);
  page->PhysicalHeight(900.0);
  EXPECT_EQ(page->VisibleHeight, 905.0);
  EXPECT_EQ(page->MarginLeft(), 10.0);
  EXPECT_EQ(page->MarginRight(), 20.0);
  EXPECT_EQ(page->MarginTop(), -5.0);
  EXPECT_EQ(page->MarginBottom(), 0.0);
}

// Remove by object takes only the first of two occurrences of a, and ignores an object not in the
// list. Item and Remove by index raise OutOfBoundsException past the end and for −1.
TEST(PDFPageTest, ContentListRemovesTheFirstOccurrenceAndChecksIndexes) {
  auto page = std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0);
  const auto a = TestImage::Make(0, "");
  const auto b = TestImage::Make(0, "");
  page->Append(a);
  page->Append(b);
  page->Append(a);
  page->Remove(TestImage::Make(0, ""));
  EXPECT_EQ(page->Count(), 3);
  page->Remove(a);
  ASSERT_EQ(page->Count(), 2);
  EXPECT_EQ(page->Item(0), b);
  EXPECT_EQ(page->Item(1), a);
  page->Remove(0);
  EXPECT_EQ(page->Item(0), a);
  EXPECT_THROW(page->Item(1), fw::OutOfBoundsException);
  EXPECT_THROW(page->Item(-1), fw::OutOfBoundsException);
  EXPECT_THROW(page->Remove(1), fw::OutOfBoundsException);
}

}  // namespace
