/*
 * Checks the catalog's one-line object. It names the page tree and, when set, the outline root by
 * their numbers, and takes its list position as its number. It needs a page tree to write and
 * drops both links when cleared.
 */
#include "pdf/document/PDFDocumentCatalogObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentPagesObject.h"

namespace {

struct Catalog {
  std::shared_ptr<PDFDocumentCatalogObject> catalog = std::make_shared<PDFDocumentCatalogObject>();
  std::shared_ptr<PDFDocumentPagesObject> pages = std::make_shared<PDFDocumentPagesObject>();
  PDFObjectList objects;

  // Numbers the catalog 1 and the page tree 2, as the writer does.
  Catalog() {
    document_test::FillTo(objects, 1);
    catalog->AddObjects_(objects, nullptr);
    catalog->PagesObject = pages;
    pages->AddObjects_(objects, nullptr);
  }
  // Clears the links of the catalog and page tree before the list goes.
  ~Catalog() { document_test::ReleaseAll(objects); }
};

TEST(PDFDocumentCatalogObjectTest, WithoutOutlineIsTheOneLineOf49Bytes) {
  Catalog file;
  const std::string text = file.catalog->GetPDFCode_(15);
  // Counting: "1 0 obj " is 8 bytes, the dictionary with its trailing space 34, "endobj" 6 and the
  // line end 1, which makes 49.
  EXPECT_EQ(text, "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n");
  EXPECT_EQ(text.size(), 49u);
  EXPECT_EQ(file.catalog->GetByteOffset_(), 15);
}

TEST(PDFDocumentCatalogObjectTest, NamesTheOutlineRootAfterThePages) {
  Catalog file;
  const auto outline = std::make_shared<PDFDocumentOutlineNode>("Inhalt", nullptr);
  // Appended after the page tree, the outline root takes number 3.
  outline->AddObjects_(file.objects, nullptr);
  file.catalog->OutlinesObject = outline;
  EXPECT_EQ(file.catalog->GetPDFCode_(15), "1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >> endobj\n");
}

TEST(PDFDocumentCatalogObjectTest, TakesItsPositionAsNumberAtEveryAppend) {
  const auto catalog = std::make_shared<PDFDocumentCatalogObject>();
  // Before any append, both the number and the offset are 0.
  EXPECT_EQ(catalog->GetObjectIndex_(), 0);
  EXPECT_EQ(catalog->GetByteOffset_(), 0);
  PDFObjectList objects;
  document_test::FillTo(objects, 1);
  catalog->AddObjects_(objects, nullptr);
  EXPECT_EQ(catalog->GetObjectIndex_(), 1);
  // A second append adds the catalog again at position 2, so the list holds three elements.
  catalog->AddObjects_(objects, nullptr);
  EXPECT_EQ(catalog->GetObjectIndex_(), 2);
  EXPECT_EQ(objects.size(), 3u);
}

TEST(PDFDocumentCatalogObjectTest, WithoutPageTreeRaisesTheNilObjectException) {
  const auto catalog = std::make_shared<PDFDocumentCatalogObject>();
  // No PagesObject is set; the outline is optional but the page tree is not.
  EXPECT_THROW(catalog->GetPDFCode_(15), fw::NilObjectException);
}

TEST(PDFDocumentCatalogObjectTest, ClearingDropsPageTreeAndOutline) {
  const auto catalog = std::make_shared<PDFDocumentCatalogObject>();
  catalog->PagesObject = std::make_shared<PDFDocumentPagesObject>();
  catalog->OutlinesObject = std::make_shared<PDFDocumentOutlineNode>("", nullptr);
  catalog->ClearReferences_();
  EXPECT_EQ(catalog->PagesObject, nullptr);
  EXPECT_EQ(catalog->OutlinesObject, nullptr);
}

}  // namespace
