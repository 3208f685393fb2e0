/*
 * Checks the indirect object a content stream writes. Its /Length is the byte count of Content,
 * the content follows as given, and endstream follows at once with no line end put in. The
 * stream's number is its list position at each append, and clearing references leaves Content
 * alone.
 */
#include "pdf/document/PDFContentStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"

namespace {

TEST(PDFContentStreamTest, CountsTheBytesOfItsContentAndPutsEndstreamRightAfterThem) {
  struct Case {
    std::string content;
    std::string text;
  };
  // The third content is 12 bytes, as ü and ß take two UTF-8 bytes each. The fourth shows that no
  // line end is added before endstream, and the fifth, with a NUL inside, is counted in full.
  const std::vector<Case> cases = {
      {"", "5 0 obj << /Length 0 >>\nstream\nendstream\nendobj\n"},
      {"q 1680 0 0 2376 10 -10 cm /XObj0 Do Q\n",
       "5 0 obj << /Length 38 >>\nstream\nq 1680 0 0 2376 10 -10 cm /XObj0 Do Q\nendstream\nendobj\n"},
      {"(Gr\xC3\xBC\xC3\x9F" ") Tj\n",
       "5 0 obj << /Length 12 >>\nstream\n(Gr\xC3\xBC\xC3\x9F) Tj\nendstream\nendobj\n"},
      {"0 0 m", "5 0 obj << /Length 5 >>\nstream\n0 0 mendstream\nendobj\n"},
      {std::string("a\0\r\nb", 5),
       "5 0 obj << /Length 5 >>\nstream\n" + std::string("a\0\r\nb", 5) + "endstream\nendobj\n"},
  };
  for (const auto& c : cases) {
    PDFObjectList objects;
    // Five elements first, so the stream becomes number 5.
    document_test::FillTo(objects, 5);
    const auto stream = std::make_shared<PDFContentStream>();
    stream->AddObjects_(objects, nullptr);
    stream->Content = c.content;
    EXPECT_EQ(stream->GetPDFCode_(300), c.text);
    EXPECT_EQ(stream->GetByteOffset_(), 300);
  }
}

TEST(PDFContentStreamTest, TakesItsPositionAsNumberAtEveryAppend) {
  const auto stream = std::make_shared<PDFContentStream>();
  EXPECT_EQ(stream->GetObjectIndex_(), 0);
  PDFObjectList objects;
  document_test::FillTo(objects, 3);
  stream->AddObjects_(objects, nullptr);
  EXPECT_EQ(stream->GetObjectIndex_(), 3);
  stream->AddObjects_(objects, nullptr);
  EXPECT_EQ(stream->GetObjectIndex_(), 4);
}

TEST(PDFContentStreamTest, KeepsItsContentWhenCleared) {
  const auto stream = std::make_shared<PDFContentStream>();
  stream->Content = "Q\n";
  stream->ClearReferences_();
  EXPECT_EQ(stream->Content, "Q\n");
}

}  // namespace
