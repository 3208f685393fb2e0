/*
 * Checks the trailer. /Size is one more than the table's count of numbered objects, and /Root and
 * /Info give the numbers of the catalog and the information dictionary. startxref gives the
 * table's offset, and the text ends with %%EOF and no line end. It needs all three links to write
 * and drops them when cleared.
 */
#include "pdf/document/PDFDocumentFooter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentCatalogObject.h"
#include "pdf/document/PDFDocumentCrossReferenceTable.h"
#include "pdf/document/PDFDocumentInfoObject.h"

namespace {

// The trailer of a list with the catalog 1, `count` numbered objects of which the last is
// the information dictionary, and the table written at `tableOffset`.
struct Trailer {
  std::shared_ptr<PDFDocumentFooter> footer = std::make_shared<PDFDocumentFooter>();
  PDFObjectList objects;

  Trailer(int32_t count, int64_t tableOffset) {
    document_test::FillTo(objects, 1);
    auto catalog = std::make_shared<PDFDocumentCatalogObject>();
    catalog->AddObjects_(objects, nullptr);
    document_test::FillTo(objects, static_cast<size_t>(count));
    auto info = std::make_shared<PDFDocumentInfoObject>(nullptr);
    // The list now has `count` elements, so the information dictionary becomes number `count`.
    info->AddObjects_(objects, nullptr);
    auto table = std::make_shared<PDFDocumentCrossReferenceTable>();
    table->AddObjects_(objects, nullptr);
    table->ObjectArray = objects;
    // Writing the table records the offset that startxref gives.
    table->GetPDFCode_(tableOffset);
    footer->XrefTable = table;
    footer->DocumentInfoObject = info;
    footer->DocumentCatalogObject = catalog;
    footer->AddObjects_(objects, nullptr);
  }
  // Clearing each element also breaks the table's hold on the list that holds it.
  ~Trailer() { document_test::ReleaseAll(objects); }
};

TEST(PDFDocumentFooterTest, NamesSizeRootInfoAndTheTableOffsetAndEndsWithoutLineEnd) {
  Trailer file(7, 40400);
  // With seven numbered objects, /Size is 7 + 1 = 8. 40569 is 40400 plus the 169 bytes of a
  // seven-object table.
  EXPECT_EQ(file.footer->GetPDFCode_(40569),
            "trailer\n"
            "<< /Size 8 /Root 1 0 R /Info 7 0 R >>\n"
            "startxref\n"
            "40400\n"
            "%%EOF");
  EXPECT_EQ(file.footer->GetByteOffset_(), 40569);
  EXPECT_EQ(file.footer->GetObjectIndex_(), -1);
}

TEST(PDFDocumentFooterTest, WritesATableOffsetBeyond32Bits) {
  Trailer file(3, 5'000'000'000);
  const std::string text = file.footer->GetPDFCode_(5'000'000'100);
  // 5000000000 is past 2^32 and is written in full.
  EXPECT_NE(text.find("<< /Size 4 /Root 1 0 R /Info 3 0 R >>\nstartxref\n5000000000\n%%EOF"), std::string::npos);
}

TEST(PDFDocumentFooterTest, WithoutOneOfItsThreeObjectsRaisesTheNilObjectException) {
  for (int missing = 0; missing < 3; ++missing) {
    Trailer file(3, 100);
    if (missing == 0) file.footer->XrefTable = nullptr;
    if (missing == 1) file.footer->DocumentInfoObject = nullptr;
    if (missing == 2) file.footer->DocumentCatalogObject = nullptr;
    EXPECT_THROW(file.footer->GetPDFCode_(0), fw::NilObjectException) << missing;
  }
}

TEST(PDFDocumentFooterTest, ClearingDropsAllThreeLinks) {
  Trailer file(3, 100);
  file.footer->ClearReferences_();
  EXPECT_EQ(file.footer->XrefTable, nullptr);
  EXPECT_EQ(file.footer->DocumentInfoObject, nullptr);
  EXPECT_EQ(file.footer->DocumentCatalogObject, nullptr);
}

}  // namespace
