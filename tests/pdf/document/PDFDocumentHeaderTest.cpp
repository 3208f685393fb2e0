/*
 * Checks the file header object. Its text is the version line plus a comment line of four binary
 * bytes, 15 bytes in all. When added to the write list it goes at the end but takes no object
 * number, while GetPDFCode_ still records its offset.
 */
#include "pdf/document/PDFDocumentHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DocumentTestDoubles.h"

namespace {

TEST(PDFDocumentHeaderTest, IsTheVersionLineAndFourBinaryBytesIn15Bytes) {
  const auto header = std::make_shared<PDFDocumentHeader>();
  const std::string text = header->GetPDFCode_(0);
  EXPECT_EQ(text, std::string("%PDF-1.5\n%\x82\x9D\xF3\xC7\n"));
  EXPECT_EQ(text.size(), 15u);
}

TEST(PDFDocumentHeaderTest, AppendsItselfWithoutANumberAndRemembersItsOffset) {
  PDFObjectList objects;
  document_test::FillTo(objects, 2);
  const auto header = std::make_shared<PDFDocumentHeader>();
  header->AddObjects_(objects, nullptr);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects.back(), header);
  EXPECT_EQ(header->GetObjectIndex_(), -1);
  EXPECT_EQ(header->GetByteOffset_(), 0);
  // The offset is past the 32-bit signed range, so it must be kept in a wider type.
  header->GetPDFCode_(4'000'000'000);
  EXPECT_EQ(header->GetByteOffset_(), 4'000'000'000);
}

}  // namespace
