/*
 * Builds the cross-reference section. Each numbered element of ObjectArray gets one entry with its
 * recorded byte offset, written as ten zero-padded digits, and elements numbered -1 are skipped.
 * The entries are built first so their count can go in the head line. That count is kept for the
 * footer, which reads it through GetDocumentObjectCount. The table therefore has to be made after
 * every listed object has its offset and before the footer's text.
 */
#include "pdf/document/PDFDocumentCrossReferenceTable.h"

#include <array>
#include <charconv>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

constexpr int64_t kLargestEntryOffset = 9'999'999'999;
constexpr size_t kOffsetDigits = 10;

// The offset as exactly ten decimal digits with leading zeros: every entry must be 20 bytes.
std::string tenDigitOffset(int64_t offset) {
  if (offset < 0 || offset > kLargestEntryOffset)
    throw PDFDocumentException("Byte offset " + std::to_string(offset) + " does not fit a cross-reference entry.",
                               PDFDocumentException::kFileTooLarge);
  // The range check above leaves at most ten digits, so to_chars always fits. For offset 1234 it
  // yields "1234", and six zeros are put in front: "0000001234".
  std::array<char, kOffsetDigits> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), offset);
  const auto length = static_cast<size_t>(result.ptr - digits.data());
  std::string text(kOffsetDigits - length, '0');
  text.append(digits.data(), length);
  return text;
}

}  // namespace

std::string PDFDocumentCrossReferenceTable::MakePDFCode() {
  // The busy cursor stays suspended while this table is built.
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  mDocumentObjectCount = 0;

  // The head line carries the count, so the entries are gathered first.
  StringBuffer entries;
  entries.Append("0000000000 65535 f ");
  entries.Append(PDFUtil::kLF);
  for (const auto& element : ObjectArray) {
    PDFObject& object = fw::Deref(element);
    // Unnumbered elements of the list carry no entry and are not counted.
    if (object.GetObjectIndex_() == -1) continue;
    entries.Append(tenDigitOffset(object.GetByteOffset_()));
    // With the ten digits, the trailing space and the line end complete the entry's fixed width.
    entries.Append(" 00000 n ");
    entries.Append(PDFUtil::kLF);
    ++mDocumentObjectCount;
  }

  StringBuffer text;
  text.Append("xref");
  text.Append(PDFUtil::kLF);
  text.Append("0 ");
  // The head counts the free entry too: seven numbered objects give "0 8".
  text.Append(PDFUtil::FStr(mDocumentObjectCount + 1.0, 3));
  text.Append(PDFUtil::kLF);
  text.Append(entries.Operator_Convert());
  return text.Operator_Convert();
}

int32_t PDFDocumentCrossReferenceTable::GetDocumentObjectCount() { return mDocumentObjectCount; }

void PDFDocumentCrossReferenceTable::ClearReferences_() { ObjectArray = {}; }
