/*
 * Checks and reads a PDF by offsets alone: the last startxref gives the cross-reference section,
 * whose fixed 20-byte entries give each object's offset. ExpectClassicLayout walks every entry
 * with GoogleTest checks; ObjectText follows one entry to cut out that object.
 */
#include "support/PDFLayout.h"

#include <gtest/gtest.h>

#include <charconv>

namespace testsupport {
namespace {

// Ten offset digits, a blank, five generation digits, a blank, a type letter, a blank and a line
// end.
constexpr size_t kEntryLength = 20;

// The decimal number at pos, or -1.
int64_t numberAt(const std::string& text, size_t pos) {
  int64_t value = -1;
  const char* begin = text.data() + pos;
  const char* end = text.data() + text.size();
  if (pos >= text.size() || std::from_chars(begin, end, value).ec != std::errc()) return -1;
  return value;
}

// The offset after "startxref\n", or npos.
size_t startxrefValuePosition(const std::string& pdf) {
  const size_t keyword = pdf.rfind("startxref\n");
  // rfind takes the last startxref in the file; 10 is the length of the keyword with its line end.
  return keyword == std::string::npos ? keyword : keyword + 10;
}

int64_t entryOffset(const std::string& pdf, int64_t n) {
  const size_t valuePos = startxrefValuePosition(pdf);
  if (valuePos == std::string::npos) return -1;
  const int64_t xref = numberAt(pdf, valuePos);
  if (xref < 0) return -1;
  // Skips the "xref" line; the next line is the subsection header, and the entries start after it.
  const size_t subsection = pdf.find('\n', static_cast<size_t>(xref)) + 1;
  const size_t firstEntry = pdf.find('\n', subsection) + 1;
  // With the first entry at offset 1000, entry 3 starts at 1000 + 3 × 20 = 1060.
  const size_t entry = firstEntry + static_cast<size_t>(n) * kEntryLength;
  if (entry + kEntryLength > pdf.size()) return -1;
  return numberAt(pdf, entry);
}

}  // namespace

void ExpectClassicLayout(const std::string& pdf, int64_t size) {
  ASSERT_GE(pdf.size(), 15u);
  EXPECT_EQ(pdf.substr(0, 15), std::string("%PDF-1.5\n%\x82\x9D\xF3\xC7\n"));
  ASSERT_GE(pdf.size(), 5u);
  EXPECT_EQ(pdf.substr(pdf.size() - 5), "%%EOF") << "the file must end with %%EOF and no line end";

  const size_t valuePos = startxrefValuePosition(pdf);
  ASSERT_NE(valuePos, std::string::npos) << "no startxref";
  const int64_t xref = numberAt(pdf, valuePos);
  ASSERT_GT(xref, 0);
  ASSERT_LT(static_cast<size_t>(xref), pdf.size());
  // The offset must land on the keyword itself, not merely somewhere inside the section.
  EXPECT_EQ(pdf.compare(static_cast<size_t>(xref), 5, "xref\n"), 0) << "startxref does not point at xref";

  const std::string subsection = "0 " + std::to_string(size) + "\n";
  const size_t subsectionPos = static_cast<size_t>(xref) + 5;
  ASSERT_EQ(pdf.compare(subsectionPos, subsection.size(), subsection), 0)
      << "expected subsection " << subsection << " got " << pdf.substr(subsectionPos, 20);
  const size_t entries = subsectionPos + subsection.size();
  ASSERT_LE(entries + static_cast<size_t>(size) * kEntryLength, pdf.size());
  // Entry 0 heads the free list: offset zero, generation 65535, type f.
  EXPECT_EQ(pdf.substr(entries, kEntryLength), "0000000000 65535 f \n");
  for (int64_t n = 1; n < size; ++n) {
    const std::string entry = pdf.substr(entries + static_cast<size_t>(n) * kEntryLength, kEntryLength);
    EXPECT_EQ(entry.substr(10), " 00000 n \n") << "entry " << n << ": " << entry;
    const int64_t offset = numberAt(entry, 0);
    const std::string header = std::to_string(n) + " 0 obj";
    // Anything under 15 would point into the header; a failed parse gives -1 and is caught here
    // too.
    ASSERT_GE(offset, 15) << "entry " << n;
    EXPECT_EQ(pdf.compare(static_cast<size_t>(offset), header.size(), header), 0)
        << "entry " << n << " points at " << pdf.substr(static_cast<size_t>(offset), 12);
  }
  const size_t trailer = entries + static_cast<size_t>(size) * kEntryLength;
  EXPECT_EQ(pdf.compare(trailer, 8, "trailer\n"), 0) << pdf.substr(trailer, 20);
  // The blank after the number keeps a size of 1 from matching "/Size 12".
  EXPECT_NE(pdf.find("/Size " + std::to_string(size) + " ", trailer), std::string::npos);
}

std::string ObjectText(const std::string& pdf, int64_t n) {
  const int64_t offset = entryOffset(pdf, n);
  if (offset < 0 || static_cast<size_t>(offset) >= pdf.size()) return "";
  const std::string header = std::to_string(n) + " 0 obj";
  if (pdf.compare(static_cast<size_t>(offset), header.size(), header) != 0) return "";
  // Ends at the first endobj after the header; adding its 6 letters keeps the keyword in the text.
  const size_t end = pdf.find("endobj", static_cast<size_t>(offset));
  if (end == std::string::npos) return "";
  return pdf.substr(static_cast<size_t>(offset), end + 6 - static_cast<size_t>(offset));
}

}  // namespace testsupport
