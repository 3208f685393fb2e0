/*
 * Tests the document information dictionary. The dictionary is built from a document and numbered
 * by its position in the write list through AddObjects_. GetPDFCode_ writes the creation and
 * modification dates from the clock, then each non-empty document string as an escaped UTF-16 text
 * string. A stopped clock from the test doubles fixes the dates, and ClearReferences_ may run
 * between two writes.
 */
#include "pdf/document/PDFDocumentInfoObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "pdf/document/PDFDocument.h"

namespace {

// Both dates are the same stopped clock reading in D: form: a four-digit year, then two digits
// each for month, day, hour, minute and second.
const std::string kDates = "/CreationDate (D:20270305090703) /ModDate (D:20270305090703) ";

// The text-string form of an ASCII value without characters to escape.
std::string utf16(const std::string& ascii) {
  std::string text = "\xFE\xFF";
  for (const char c : ascii) {
    text.push_back('\0');
    text.push_back(c);
  }
  return text;
}

// FillTo leaves number entries in the list, so the info object lands at position number and takes
// it as its object number. The offset 1000 plays no part in the text.
std::string textOf(const std::shared_ptr<PDFDocument>& doc, int32_t number) {
  const auto info = std::make_shared<PDFDocumentInfoObject>(doc);
  PDFObjectList objects;
  document_test::FillTo(objects, static_cast<size_t>(number));
  info->AddObjects_(objects, nullptr);
  return info->GetPDFCode_(1000);
}

TEST(PDFDocumentInfoObjectTest, WritesTheDatesAndEveryStringThatIsSetInItsOrder) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  struct Case {
    std::string title, author, subject, keywords, creator, producer;
    std::string entries;
  };
  // The second case shows an empty producer falling back to the creator string, and the third
  // shows a producer written alone. Entries keep the order Title, Author, Subject, Keywords,
  // Creator, Producer, whichever are empty.
  const std::vector<Case> cases = {
      {"", "", "", "", "", "", ""},
      {"", "", "", "", "Bildseite", "",
       "/Creator (" + utf16("Bildseite") + ") /Producer (" + utf16("Bildseite") + ") "},
      {"", "", "", "", "", "Writer", "/Producer (" + utf16("Writer") + ") "},
      {"", "", "", "", "App", "Writer", "/Creator (" + utf16("App") + ") /Producer (" + utf16("Writer") + ") "},
      {"T", "A", "S", "K", "C", "P",
       "/Title (" + utf16("T") + ") /Author (" + utf16("A") + ") /Subject (" + utf16("S") + ") /Keywords (" +
           utf16("K") + ") /Creator (" + utf16("C") + ") /Producer (" + utf16("P") + ") "},
      {"", "Ann", "", "Fotos", "", "", "/Author (" + utf16("Ann") + ") /Keywords (" + utf16("Fotos") + ") "},
  };
  for (const auto& c : cases) {
    const auto doc = std::make_shared<PDFDocument>();
    doc->Title = c.title;
    doc->Author = c.author;
    doc->Subject = c.subject;
    doc->Keywords = c.keywords;
    doc->CreatorApp = c.creator;
    doc->ProducerApp = c.producer;
    EXPECT_EQ(textOf(doc, 7), "7 0 obj << " + kDates + c.entries + ">> endobj\n");
  }
}

TEST(PDFDocumentInfoObjectTest, EscapesValuesButNotKeys) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto doc = std::make_shared<PDFDocument>();
  doc->Title = "a(b)\\";
  // The length is passed because the bytes hold zeros that would end a C string. The 15 is 2 for
  // the mark, 2 each for a and b, and 3 each for the escaped parentheses and backslash. Each
  // backslash comes after the zero byte, right before the character it escapes.
  const std::string escaped("\xFE\xFF\0a\0\\(\0b\0\\)\0\\\\", 15);
  EXPECT_EQ(textOf(doc, 3), "3 0 obj << " + kDates + "/Title (" + escaped + ") >> endobj\n");
}

TEST(PDFDocumentInfoObjectTest, StampsTheClockReadingWhenTheTextIsMadeWithLeadingZeros) {
  const auto doc = std::make_shared<PDFDocument>();
  const auto info = std::make_shared<PDFDocumentInfoObject>(doc);
  // A title set after the info object is made does not reach the text, so the object takes the
  // document's strings when it is constructed.
  doc->Title = "changed after the copy";
  {
    const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
    EXPECT_EQ(info->GetPDFCode_(0), "0 0 obj << " + kDates + ">> endobj\n");
  }
  // After clearing, the second text shows the new clock reading, so the dates are read at each
  // write and not kept from the first one.
  info->ClearReferences_();
  {
    const auto clock = document_test::StopClockAt(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(info->GetPDFCode_(0),
              "0 0 obj << /CreationDate (D:19991231235958) /ModDate (D:19991231235958) >> endobj\n");
  }
}

TEST(PDFDocumentInfoObjectTest, WithoutDocumentHoldsTheDatesOnly) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  // A null document is accepted and yields just the dates.
  EXPECT_EQ(textOf(nullptr, 4), "4 0 obj << " + kDates + ">> endobj\n");
}

TEST(PDFDocumentInfoObjectTest, TakesItsPositionAsNumberAndRemembersItsOffset) {
  const auto clock = document_test::StopClockAt(2027, 3, 5, 9, 7, 3);
  const auto info = std::make_shared<PDFDocumentInfoObject>(nullptr);
  PDFObjectList objects;
  document_test::FillTo(objects, 5);
  info->AddObjects_(objects, nullptr);
  EXPECT_EQ(info->GetObjectIndex_(), 5);
  info->GetPDFCode_(3'000'000'000);
  EXPECT_EQ(info->GetByteOffset_(), 3'000'000'000);
}

}  // namespace
