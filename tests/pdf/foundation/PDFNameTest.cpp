/*
 * Checks PDFUtil::EscapeName on a table of names. Letters, digits and the other printable
 * characters shown pass through. Space, '#', the PDF delimiters, the control bytes tested, DEL and
 * bytes at or above 0x80 each become '#' followed by two upper-case hex digits.
 */
#include "pdf/foundation/PDFName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  std::string name;
  std::string escaped;
};

class EscapeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EscapeNameTest, WritesTheNameAsPDFNameCharacters) {
  EXPECT_EQ(PDFUtil::EscapeName(GetParam().name), GetParam().escaped);
}

// Built with an explicit length, the "a\0b" row keeps its NUL byte, where a plain literal would
// end the string.
INSTANTIATE_TEST_SUITE_P(
    Names, EscapeNameTest,
    ::testing::Values(NameCase{"Helvetica-Bold", "Helvetica-Bold"}, NameCase{"ArialMT", "ArialMT"},
                      NameCase{"A+B_C.d~!*'\"", "A+B_C.d~!*'\""}, NameCase{"", ""},
                      NameCase{"Times New Roman", "Times#20New#20Roman"}, NameCase{"a#b", "a#23b"},
                      NameCase{"(x)", "#28x#29"}, NameCase{"<>[]{}/%", "#3C#3E#5B#5D#7B#7D#2F#25"},
                      NameCase{"\t\n\r", "#09#0A#0D"}, NameCase{std::string("a\0b", 3), "a#00b"},
                      NameCase{"\x7F", "#7F"}, NameCase{"\x21\x7E", "!~"}, NameCase{"Caf\xC3\xA9", "Caf#C3#A9"},
                      NameCase{"\xFF", "#FF"}));

}  // namespace
