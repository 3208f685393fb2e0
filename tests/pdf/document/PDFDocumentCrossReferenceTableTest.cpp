/*
 * Checks the cross-reference table: a free head entry, then one 20-byte entry per element with a
 * number above 0, each giving that element's byte offset in ten digits. It recounts the entries at
 * each write and refuses offsets that do not fit ten digits or are negative. On clearing it drops
 * the list it holds, which includes the table itself.
 */
#include "pdf/document/PDFDocumentCrossReferenceTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentException.h"

namespace {

using document_test::StubObject;

// Header, the numbered objects at the given offsets, then the table itself and a trailer,
// as the writer leaves the list.
std::shared_ptr<PDFDocumentCrossReferenceTable> tableOver(PDFObjectList& objects,
                                                         const std::vector<int64_t>& offsets) {
  // Elements numbered -1 get no entry; here these are the header, the table and the trailer.
  objects.push_back(std::make_shared<StubObject>(-1, 0));
  for (size_t i = 0; i < offsets.size(); ++i)
    objects.push_back(std::make_shared<StubObject>(static_cast<int32_t>(i + 1), offsets[i]));
  auto table = std::make_shared<PDFDocumentCrossReferenceTable>();
  table->ObjectArray = objects;
  table->AddObjects_(objects, nullptr);
  // Set again after the append, so the list the table reads holds the table itself. This loop of
  // links is why each test ends with ClearReferences_.
  table->ObjectArray = objects;
  objects.push_back(std::make_shared<StubObject>(-1, 0));
  return table;
}

TEST(PDFDocumentCrossReferenceTableTest, ListsTheFreeHeadAndOneEntryPerNumberedObject) {
  PDFObjectList objects;
  const auto table = tableOver(objects, {15, 64, 1234});
  EXPECT_EQ(table->GetDocumentObjectCount(), 0);
  const std::string text = table->GetPDFCode_(2000);
  // Four entries: the free head 0 with generation 65535, then objects 1 to 3.
  EXPECT_EQ(text,
            "xref\n"
            "0 4\n"
            "0000000000 65535 f \n"
            "0000000015 00000 n \n"
            "0000000064 00000 n \n"
            "0000001234 00000 n \n");
  // The count is set by the write and counts only the numbered objects, not the free head.
  EXPECT_EQ(table->GetDocumentObjectCount(), 3);
  EXPECT_EQ(table->GetByteOffset_(), 2000);
  EXPECT_EQ(table->GetObjectIndex_(), -1);
  table->ClearReferences_();
}

TEST(PDFDocumentCrossReferenceTableTest, OfSevenObjectsIs169Bytes) {
  PDFObjectList objects;
  const auto table = tableOver(objects, {15, 64, 120, 218, 40000, 40090, 40200});
  const std::string text = table->GetPDFCode_(40400);
  EXPECT_EQ(text.substr(0, 9), "xref\n0 8\n");
  // 9 bytes of heading plus 8 entries of 20 bytes each makes 169.
  EXPECT_EQ(text.size(), 169u);
  table->ClearReferences_();
}

TEST(PDFDocumentCrossReferenceTableTest, CountsTheEntriesAnewEachTime) {
  PDFObjectList objects;
  const auto table = tableOver(objects, {15});
  table->GetPDFCode_(100);
  table->GetPDFCode_(100);
  // A second write gives 1 again, not 2.
  EXPECT_EQ(table->GetDocumentObjectCount(), 1);
  table->ClearReferences_();
}

TEST(PDFDocumentCrossReferenceTableTest, WritesEveryOffsetAsTenDigitsUpToTheLargest) {
  struct Case {
    int64_t offset;
    std::string entry;
  };
  // 2147483648 needs more than 32 bits, and 9999999999 is the largest ten-digit offset; both are
  // written in full.
  const std::vector<Case> cases = {
      {0, "0000000000 00000 n \n"},
      {15, "0000000015 00000 n \n"},
      {2'147'483'648, "2147483648 00000 n \n"},
      {9'999'999'999, "9999999999 00000 n \n"},
  };
  for (const auto& c : cases) {
    PDFObjectList objects;
    const auto table = tableOver(objects, {c.offset});
    const std::string text = table->GetPDFCode_(0);
    EXPECT_EQ(text.substr(text.size() - 20), c.entry) << c.offset;
    table->ClearReferences_();
  }
}

TEST(PDFDocumentCrossReferenceTableTest, RefusesAnOffsetBeyondTenDigits) {
  for (const int64_t offset : {int64_t{10'000'000'000}, int64_t{-1}}) {
    PDFObjectList objects;
    const auto table = tableOver(objects, {15, offset});
    try {
      table->GetPDFCode_(0);
      ADD_FAILURE() << offset << " was written";
    } catch (const PDFDocumentException& e) {
      // An offset of 10^10 needs eleven digits and is refused; a negative offset is refused the
      // same way.
      EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kFileTooLarge);
    }
    table->ClearReferences_();
  }
}

TEST(PDFDocumentCrossReferenceTableTest, ANilElementRaisesTheNilObjectException) {
  const auto table = std::make_shared<PDFDocumentCrossReferenceTable>();
  table->ObjectArray = {std::make_shared<StubObject>(-1, 0), nullptr};
  EXPECT_THROW(table->GetPDFCode_(0), fw::NilObjectException);
}

TEST(PDFDocumentCrossReferenceTableTest, ClearingDropsTheWriteListThatHoldsTheTable) {
  PDFObjectList objects;
  const auto table = tableOver(objects, {15});
  const std::weak_ptr<PDFDocumentCrossReferenceTable> watched = table;
  table->ClearReferences_();
  EXPECT_TRUE(table->ObjectArray.empty());
  objects.clear();
  // Only the local pointer is left, so clearing broke the table's hold on itself.
  EXPECT_EQ(watched.use_count(), 1);
}

}  // namespace
