/*
 * Tests the document: its page list with duplicate and index checks, the text GeneratePDFCode
 * makes and the file SavePDF writes. The text runs header, catalog 1, page tree 2, the outline
 * when titled, then each page's resources, images, content stream and page, then the information
 * dictionary, cross-reference table and trailer. An empty page list, a page listed twice or a
 * write after a save makes an empty text, and SavePDF then answers false, leaving any earlier file
 * as it was.
 */
#include "pdf/document/PDFDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/FolderItem.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFPage.h"
#include "support/FileContents.h"
#include "support/TemporaryDirectory.h"

namespace {

using document_test::TestImage;

std::shared_ptr<PDFPage> newPage() { return std::make_shared<PDFPage>(100.0, 100.0, 0, 0, 0, 0); }

// The offset after "startxref" and every in-use entry of the cross-reference section,
// read back from the text.
struct CrossReferences {
  // Stays -1 when no startxref line ends the text.
  int64_t tableOffset = -1;
  std::vector<int64_t> entries;
};

CrossReferences readCrossReferences(const std::string& text) {
  CrossReferences found;
  std::smatch match;
  // The pattern is anchored at the end, so the text must end with %%EOF and no newline.
  if (std::regex_search(text, match, std::regex("startxref\n([0-9]+)\n%%EOF$")))
    found.tableOffset = std::stoll(match[1]);
  // Only in-use entries match, skipping the free entry for object 0, so entries[i] is the offset
  // of object i + 1.
  const std::regex entry("([0-9]{10}) 00000 n \n");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    found.entries.push_back(std::stoll((*it)[1]));
  return found;
}

TEST(PDFDocumentTest, StartsWithoutPagesStringsOrOutlineEntries) {
  const auto doc = std::make_shared<PDFDocument>();
  EXPECT_EQ(doc->PageCount(), 0);
  for (const std::string* text : {&doc->Author, &doc->Title, &doc->Subject, &doc->Keywords, &doc->CreatorApp,
                                  &doc->ProducerApp})
    EXPECT_TRUE(text->empty());
  ASSERT_NE(doc->Outline, nullptr);
  EXPECT_EQ(doc->Outline->Title, "");
  EXPECT_EQ(doc->Outline->TargetPage, nullptr);
  EXPECT_EQ(doc->Outline->Count(), 0);
}

TEST(PDFDocumentTest, PageListRemovesByPageAndByIndex) {
  const auto doc = std::make_shared<PDFDocument>();
  const auto a = newPage();
  const auto b = newPage();
  doc->AppendPage(a);
  EXPECT_EQ(doc->Count(), 1);
  EXPECT_EQ(doc->PageIndex(a), 0);
  // PageIndex answers -1 for a page not in the list.
  EXPECT_EQ(doc->PageIndex(b), -1);
  // Removing a page not in the list leaves the list unchanged.
  doc->Remove(b);
  EXPECT_EQ(doc->PageCount(), 1);
  doc->Insert(0, b);
  ASSERT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->Page(0), b);
  EXPECT_EQ(doc->Page(1), a);
  doc->RemovePage(a);
  ASSERT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->Page(0), b);
  doc->Insert(0, a);
  EXPECT_EQ(doc->Page(0), a);
  doc->Remove(0);
  EXPECT_EQ(doc->Page(0), b);
}

// The page tree would name the page twice, and readers reject such a file.
TEST(PDFDocumentTest, APageTheListHoldsIsRefusedByEveryWayIn) {
  // Insert at index 1 is in range for a one-page list, so each refusal comes from the duplicate
  // check.
  const std::vector<std::pair<std::string, std::function<void(PDFDocument&, const std::shared_ptr<PDFPage>&)>>> ways{
      {"AppendPage", [](PDFDocument& d, const auto& p) { d.AppendPage(p); }},
      {"Append", [](PDFDocument& d, const auto& p) { d.Append(p); }},
      {"InsertPage", [](PDFDocument& d, const auto& p) { d.InsertPage(0, p); }},
      {"Insert", [](PDFDocument& d, const auto& p) { d.Insert(1, p); }},
      {"AppendPages", [](PDFDocument& d, const auto& p) { d.AppendPages({p}); }}};
  for (const auto& [name, add] : ways) {
    SCOPED_TRACE(name);
    const auto doc = std::make_shared<PDFDocument>();
    const auto page = newPage();
    doc->AppendPage(page);
    try {
      add(*doc, page);
      ADD_FAILURE() << "accepted";
    } catch (const PDFDocumentException& e) {
      EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kPageListedTwice);
    }
    // The refused page is not added a second time.
    EXPECT_EQ(doc->PageCount(), 1);
  }
}

TEST(PDFDocumentTest, AnIndexOutsideThePageListRaisesTheOutOfBoundsException) {
  const auto doc = std::make_shared<PDFDocument>();
  doc->AppendPages({newPage(), newPage()});
  EXPECT_EQ(doc->PageCount(), 2);
  EXPECT_THROW(doc->Page(2), fw::OutOfBoundsException);
  EXPECT_THROW(doc->Page(-1), fw::OutOfBoundsException);
  EXPECT_THROW(doc->RemovePage(2), fw::OutOfBoundsException);
  EXPECT_THROW(doc->InsertPage(3, newPage()), fw::OutOfBoundsException);
  // Inserting at index 2 of a two-page list appends, so only 3 was out of range.
  doc->InsertPage(2, newPage());
  EXPECT_EQ(doc->PageCount(), 3);
}

// Counts the primary operations the short names and AppendPages reach.
class CountingDocument : public PDFDocument {
public:
  void AppendPage(const std::shared_ptr<PDFPage>& page) override {
    ++Appends;
    PDFDocument::AppendPage(page);
  }
  void RemovePage(int32_t index) override {
    ++Removals;
    PDFDocument::RemovePage(index);
  }
  using PDFDocument::RemovePage;
  int Appends = 0;
  int Removals = 0;
};

TEST(PDFDocumentTest, ShortNamesAndAppendPagesGoThroughThePrimaryOperations) {
  const auto doc = std::make_shared<CountingDocument>();
  const auto page = newPage();
  doc->Append(page);
  doc->AppendPages({newPage(), newPage()});
  doc->Remove(page);
  doc->Remove(0);
  // Append and both pages of AppendPages reach AppendPage, and Remove(page) and Remove(0) each
  // reach RemovePage by index, giving 3 and 2.
  EXPECT_EQ(doc->Appends, 3);
  EXPECT_EQ(doc->Removals, 2);
}

TEST(PDFDocumentTest, ABlankPageIsHeaderCatalogPageTreeResourcesContentPageAndInformation) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto doc = std::make_shared<PDFDocument>();
  doc->AppendPage(newPage());
  // The 15-byte header puts object 1 at 15, and the 49-byte catalog line puts object 2 at 64. The
  // page tree names page 5 before it is written. The table has 7 entries counting the free entry
  // 0, and the 82-byte info line from 346 puts the xref at 428.
  EXPECT_EQ(doc->GeneratePDFCode(),
            "%PDF-1.5\n%\x82\x9D\xF3\xC7\n"
            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            "2 0 obj << /Type /Pages /Kids [ 5 0 R ] /Count 1 >> endobj\n"
            "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] >> endobj\n"
            "4 0 obj << /Length 0 >>\nstream\nendstream\nendobj\n"
            "5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R /Resources 3 0 R >> "
            "endobj\n"
            "6 0 obj << /CreationDate (D:20270305090703) /ModDate (D:20270305090703) >> endobj\n"
            "xref\n"
            "0 7\n"
            "0000000000 65535 f \n"
            "0000000015 00000 n \n"
            "0000000064 00000 n \n"
            "0000000123 00000 n \n"
            "0000000192 00000 n \n"
            "0000000240 00000 n \n"
            "0000000346 00000 n \n"
            "trailer\n"
            "<< /Size 7 /Root 1 0 R /Info 6 0 R >>\n"
            "startxref\n"
            "428\n"
            "%%EOF");
}

// Readers refuse a page tree that counts no page, so no such file is made.
TEST(PDFDocumentTest, ADocumentWithoutPagesIsNotWritten) {
  const testsupport::TemporaryDirectory folder;
  const auto doc = std::make_shared<PDFDocument>();
  doc->Title = "Fotos";
  EXPECT_EQ(doc->GeneratePDFCode(), "");
  const fw::FolderItem file(folder / "Seite.pdf");
  // An earlier file stands at the target so the test can see it left untouched.
  std::ofstream(file.Path(), std::ios::binary) << "the earlier file";
  EXPECT_FALSE(doc->SavePDF(file));
  EXPECT_EQ(testsupport::BytesOf(file.Path()), "the earlier file");
  const std::filesystem::directory_iterator entries(folder.Path());
  // Only the earlier file remains in the folder, so no other file is left behind.
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "nothing beside the file";
}

TEST(PDFDocumentTest, ThePageWindowsFileNumbersItsObjectsOneToSeven) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto doc = std::make_shared<PDFDocument>();
  const auto page = std::make_shared<PDFPage>(1680.0, 2376.0, 0, 0, 0, 0);
  doc->AppendPage(page);
  // The image is added after the page is in the document and is still written.
  page->Append(TestImage::Make(1, std::string("\xFF\xD8\xFF\xE0 jpeg \xFF\xD9", 10), 1680, 2376));
  const std::string text = doc->GeneratePDFCode();

  // The image object 4 stands between the page's resources and its content stream. The content
  // length 14 counts the bytes of q /XObj0 Do Q and its newline.
  const std::vector<std::string> starts = {
      "1 0 obj << /Type /Catalog ",
      "2 0 obj << /Type /Pages /Kids [ 6 0 R ] /Count 1 >> endobj\n",
      "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] /XObject << /XObj0 4 0 R >> >> endobj\n",
      "4 0 obj << /Type /XObject /Subtype /Image /Width 1680 /Height 2376 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length 10 >>\n",
      "5 0 obj << /Length 14 >>\nstream\nq /XObj0 Do Q\nendstream\nendobj\n",
      "6 0 obj << /Type /Page /Parent 2 0 R /MediaBox [ 0 0 1680 2376 ] /Contents 5 0 R /Resources 3 0 R >> "
      "endobj\n",
      "7 0 obj << /CreationDate (D:20270305090703) ",
  };
  const CrossReferences xref = readCrossReferences(text);
  ASSERT_EQ(xref.entries.size(), starts.size());
  for (size_t i = 0; i < starts.size(); ++i)
    EXPECT_EQ(text.compare(static_cast<size_t>(xref.entries[i]), starts[i].size(), starts[i]), 0) << "object " << i + 1;
  ASSERT_GT(xref.tableOffset, 0);
  const std::string tail = text.substr(static_cast<size_t>(xref.tableOffset));
  EXPECT_EQ(tail.substr(0, 9), "xref\n0 8\n");
  // The two header lines take 9 bytes and each of the 8 entries 20, so the trailer starts 169
  // bytes in.
  EXPECT_EQ(tail.find("trailer\n"), 169u);
  EXPECT_EQ(tail.substr(169), "trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
                                  std::to_string(xref.tableOffset) + "\n%%EOF");
}

// Keeps its own page list, past the check of the document's.
class DocumentListingPagesTwice : public PDFDocument {
public:
  // Pushes onto the protected list, skipping the duplicate check.
  void AppendPage(const std::shared_ptr<PDFPage>& page) override { mPages.push_back(page); }
};

TEST(PDFDocumentTest, APageStandingTwiceInASubclassListIsNotWritten) {
  const auto doc = std::make_shared<DocumentListingPagesTwice>();
  const auto page = newPage();
  doc->AppendPage(newPage());
  doc->AppendPage(page);
  doc->AppendPage(page);
  // With one page standing twice, GeneratePDFCode answers an empty text.
  EXPECT_EQ(doc->GeneratePDFCode(), "");
}

TEST(PDFDocumentTest, TheOutlineTakesTheDocumentTitleAndKeepsIt) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto doc = std::make_shared<PDFDocument>();
  doc->AppendPage(newPage());
  doc->Title = "Fotos";
  const std::string text = doc->GeneratePDFCode();
  EXPECT_EQ(doc->Outline->Title, "Fotos");
  // With the title, the outline takes 3 and its item 4. That pushes the page to 7 after resources
  // 5 and content 6, and the information dictionary to 8.
  EXPECT_NE(text.find("1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >> endobj\n"), std::string::npos);
  EXPECT_NE(text.find("3 0 obj\n<< /Type /Outlines /First 4 0 R /Last 4 0 R >>\nendobj\n"), std::string::npos);
  EXPECT_NE(text.find("2 0 obj << /Type /Pages /Kids [ 7 0 R ] /Count 1 >> endobj\n"), std::string::npos);
  EXPECT_NE(text.find("<< /Size 9 /Root 1 0 R /Info 8 0 R >>"), std::string::npos);
}

TEST(PDFDocumentTest, WithoutAnyTitleTheFileHasNoOutline) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto doc = std::make_shared<PDFDocument>();
  doc->AppendPage(newPage());
  // The outline has a child, but neither the outline nor the document has a title.
  doc->Outline->Append(std::make_shared<PDFDocumentOutlineNode>("Kapitel", nullptr));
  const std::string text = doc->GeneratePDFCode();
  ASSERT_TRUE(text.ends_with("%%EOF"));
  EXPECT_NE(text.find("<< /Size 7 /Root 1 0 R /Info 6 0 R >>"), std::string::npos);
  EXPECT_EQ(text.find("/Outlines"), std::string::npos);
  EXPECT_EQ(text.find("/Title"), std::string::npos);
}

TEST(PDFDocumentTest, AfterASavedWriteEveryPageIsEmptyAndTheDocumentIsNotWrittenAgain) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const testsupport::TemporaryDirectory folder;
  const auto doc = std::make_shared<PDFDocument>();
  const auto first = newPage();
  const auto second = newPage();
  first->Append(TestImage::Make(0, "rgb"));
  second->Append(TestImage::Make(0, "rgb"));
  doc->AppendPages({first, second});
  const fw::FolderItem file(folder / "Seite.pdf");
  ASSERT_TRUE(doc->SavePDF(file));
  // A saved write leaves the pages without their content.
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(second->Count(), 0);
  const std::string bytes = testsupport::BytesOf(file.Path());
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.5\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");

  // Written again, the pages would be blank: the file of the first write stays as it is.
  EXPECT_FALSE(doc->SavePDF(file));
  EXPECT_EQ(doc->GeneratePDFCode(), "");
  EXPECT_EQ(testsupport::BytesOf(file.Path()), bytes);
  const std::filesystem::directory_iterator entries(folder.Path());
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "nothing beside the file";
}

TEST(PDFDocumentTest, SavingIntoAMissingFolderAnswersFalse) {
  const testsupport::TemporaryDirectory folder;
  const auto doc = std::make_shared<PDFDocument>();
  doc->AppendPage(newPage());
  EXPECT_FALSE(doc->SavePDF(fw::FolderItem(folder / "missing" / "Seite.pdf")));
  // The missing folder is not created.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
