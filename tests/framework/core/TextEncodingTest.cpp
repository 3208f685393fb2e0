/*
 * Tests ConvertEncoding among UTF-8, UTF-16BE, UTF-16LE, ISO Latin 1 and MacRoman, and Encodings
 * lookup by code. Tables of sample bytes drive every pair of encodings, lossy round trips through
 * UTF-8, and invalid input. Each character the target cannot hold, and each malformed sequence,
 * must become exactly one question mark written in the target's own encoding. The PrintTo template
 * lets failures name a row instead of dumping its bytes.
 */
#include "framework/core/TextEncoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Failure messages name a table row by its name rather than by its bytes.
template <class Case>
  requires requires(const Case& row) { row.name; }
// gtest finds PrintTo by argument-dependent lookup in the rows' namespace; the requires clause
// limits it to types with a name member.
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

using fw::ConvertEncoding;
using fw::Encodings;
using fw::TextEncoding;

struct Encoded {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
};

// "Käse" in each of the five encodings: a text every one of them can hold.
std::vector<Encoded> kaese() {
  // The UTF-16 rows pass their length because the embedded zero bytes would otherwise end each
  // string at its first NUL. Their eight bytes are four two-byte code units.
  return {
      {"UTF8", Encodings::UTF8(), "K\xC3\xA4se"},
      {"UTF16BE", Encodings::UTF16BE(), std::string("\0K\0\xE4\0s\0e", 8)},
      {"UTF16LE", Encodings::UTF16LE(), std::string("K\0\xE4\0s\0e\0", 8)},
      {"ISOLatin1", Encodings::ISOLatin1(), "K\xE4se"},
      {"MacRoman", Encodings::MacRoman(), "K\x8Ase"},
  };
}

TEST(ConvertEncoding, ConvertsBetweenEveryPairOfTheFiveEncodings) {
  for (const auto& from : kaese()) {
    for (const auto& to : kaese()) {
      SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
      // Twenty-five checks, each encoding to itself included.
      EXPECT_EQ(ConvertEncoding(from.bytes, from.encoding, to.encoding), to.bytes);
    }
  }
}

TEST(ConvertEncoding, MacRomanHoldsADiaeresisAs8A) {
  EXPECT_EQ(ConvertEncoding("\xC3\xA4", Encodings::UTF8(), Encodings::MacRoman()), "\x8A");
  EXPECT_EQ(ConvertEncoding("\x8A", Encodings::MacRoman(), Encodings::UTF8()), "\xC3\xA4");
}

// "č ä €": č fits only the Unicode encodings, € also MacRoman, ä all five.
struct LossyCase {
  const char* name;
  TextEncoding encoding;
  std::string encoded;
  std::string backInUTF8;
};

class ConvertEncodingThereAndBack : public testing::TestWithParam<LossyCase> {};

constexpr const char* kMixedText = "\xC4\x8D \xC3\xA4 \xE2\x82\xAC";

TEST_P(ConvertEncodingThereAndBack, KeepsWhatTheTargetHoldsAndMarksEachOtherCharacterOnce) {
  const auto& c = GetParam();
  const std::string encoded = ConvertEncoding(kMixedText, Encodings::UTF8(), c.encoding);
  EXPECT_EQ(encoded, c.encoded);
  EXPECT_EQ(ConvertEncoding(encoded, c.encoding, Encodings::UTF8()), c.backInUTF8);
}

// A question mark stays one when read back into UTF-8. The UTF-16 rows hold all five characters,
// spaces included, in ten bytes.
INSTANTIATE_TEST_SUITE_P(
    FiveEncodings, ConvertEncodingThereAndBack,
    testing::Values(
        LossyCase{"UTF8", Encodings::UTF8(), kMixedText, kMixedText},
        LossyCase{"UTF16BE", Encodings::UTF16BE(), std::string("\x01\x0D\0 \0\xE4\0 \x20\xAC", 10), kMixedText},
        LossyCase{"UTF16LE", Encodings::UTF16LE(), std::string("\x0D\x01 \0\xE4\0 \0\xAC\x20", 10), kMixedText},
        LossyCase{"ISOLatin1", Encodings::ISOLatin1(), "? \xE4 ?", "? \xC3\xA4 ?"},
        LossyCase{"MacRoman", Encodings::MacRoman(), "? \x8A \xDB", "? \xC3\xA4 \xE2\x82\xAC"}),
    [](const testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

TEST(ConvertEncoding, ACharacterLatin1CannotHoldBecomesOneQuestionMarkFromEverySource) {
  // The literals are split after a hex escape because an escape takes every following hex digit,
  // so "\xDBa" would be a single escape rather than two characters.
  const std::vector<Encoded> euroThenA = {
      {"UTF8", Encodings::UTF8(), "\xE2\x82\xAC" "a"},
      {"UTF16BE", Encodings::UTF16BE(), std::string("\x20\xAC\0a", 4)},
      {"UTF16LE", Encodings::UTF16LE(), std::string("\xAC\x20" "a\0", 4)},
      {"MacRoman", Encodings::MacRoman(), "\xDB" "a"},
  };
  for (const auto& source : euroThenA) {
    SCOPED_TRACE(source.name);
    // The euro takes three bytes in UTF-8, one code unit in UTF-16 and one byte in MacRoman, yet
    // each gives a single question mark.
    EXPECT_EQ(ConvertEncoding(source.bytes, source.encoding, Encodings::ISOLatin1()), "?a");
  }
}

TEST(ConvertEncoding, ACharacterOutsideTheBasicPlaneBecomesOneQuestionMark) {
  // U+1F600 takes four bytes in UTF-8 and a surrogate pair in UTF-16.
  EXPECT_EQ(ConvertEncoding("x\xF0\x9F\x98\x80y", Encodings::UTF8(), Encodings::MacRoman()), "x?y");
  // Eight bytes: x, the two surrogate units, then y, each unit two bytes in big-endian order.
  EXPECT_EQ(ConvertEncoding(std::string("\0x\xD8\x3D\xDE\x00\0y", 8), Encodings::UTF16BE(), Encodings::ISOLatin1()),
            "x?y");
}

struct InvalidCase {
  const char* name;
  std::string utf8;
  std::string latin1;
};

class ConvertEncodingInvalidUTF8 : public testing::TestWithParam<InvalidCase> {};

// After each bad sequence, decoding resumes at the next byte. The b after an unfinished lead byte
// is kept rather than swallowed, and the ä after a truncated three-byte sequence still converts.
TEST_P(ConvertEncodingInvalidUTF8, BecomesAQuestionMarkAndTheRestIsKept) {
  EXPECT_EQ(ConvertEncoding(GetParam().utf8, Encodings::UTF8(), Encodings::ISOLatin1()), GetParam().latin1);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ConvertEncodingInvalidUTF8,
    testing::Values(InvalidCase{"ByteFF", "a\xFF" "b", "a?b"},
                    InvalidCase{"LoneContinuationByte", "a\x80" "b", "a?b"},
                    InvalidCase{"LeadByteWithoutContinuation", "a\xC3" "b", "a?b"},
                    InvalidCase{"TruncatedAtTheEnd", "a\xC3", "a?"},
                    InvalidCase{"TruncatedThreeByteSequence", "a\xE2\x82" "b\xC3\xA4", "a?b\xE4"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(ConvertEncoding, InvalidUTF8BecomesAQuestionMarkInTheTargetsOwnEncoding) {
  // The question mark is written as one whole code unit in the target's byte order.
  EXPECT_EQ(ConvertEncoding("a\xFF", Encodings::UTF8(), Encodings::UTF16BE()), std::string("\0a\0?", 4));
  EXPECT_EQ(ConvertEncoding("a\xFF", Encodings::UTF8(), Encodings::UTF16LE()), std::string("a\0?\0", 4));
}

TEST(ConvertEncoding, OddTrailingByteOfUTF16BecomesAQuestionMark) {
  // Three bytes: one full unit for a, then a lone leftover byte.
  EXPECT_EQ(ConvertEncoding(std::string("\0a\0", 3), Encodings::UTF16BE(), Encodings::UTF8()), "a?");
}

TEST(ConvertEncoding, EmptyTextStaysEmpty) {
  EXPECT_EQ(ConvertEncoding("", Encodings::UTF8(), Encodings::UTF16BE()), "");
}

TEST(ConvertEncoding, NoByteOrderMarkIsAdded) {
  EXPECT_EQ(ConvertEncoding("a", Encodings::UTF8(), Encodings::UTF16BE()), std::string("\0a", 2));
  EXPECT_EQ(ConvertEncoding("a", Encodings::UTF8(), Encodings::UTF16LE()), std::string("a\0", 2));
}

TEST(ConvertEncoding, LongTextIsConvertedWhole) {
  // Longer than one chunk of the converter's output, with a multi-byte character at the seam.
  std::string utf8(4095, 'x');
  utf8 += "\xC3\xA4";
  utf8 += std::string(5000, 'y');
  std::string latin1(4095, 'x');
  latin1 += '\xE4';
  latin1 += std::string(5000, 'y');
  EXPECT_EQ(ConvertEncoding(utf8, Encodings::UTF8(), Encodings::ISOLatin1()), latin1);
  EXPECT_EQ(ConvertEncoding(latin1, Encodings::ISOLatin1(), Encodings::UTF8()), utf8);
}

// Each code of the five comes back as an equal encoding; other codes, negative ones included, give
// no value.
TEST(Encodings, GetFromCodeKnowsTheFiveEncodingsOnly) {
  for (const auto& known : kaese()) {
    SCOPED_TRACE(known.name);
    auto found = Encodings::GetFromCode(known.encoding.code());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, known.encoding);
  }
  EXPECT_FALSE(Encodings::GetFromCode(0x0500).has_value());
  EXPECT_FALSE(Encodings::GetFromCode(-1).has_value());
}

TEST(Encodings, EncodingsCompareByCode) {
  EXPECT_EQ(Encodings::UTF8(), Encodings::UTF8());
  EXPECT_FALSE(Encodings::UTF16BE() == Encodings::UTF16LE());
  EXPECT_EQ(Encodings::ISOLatin1().code(), TextEncoding::kISOLatin1Code);
}

TEST(Encodings, InternetNames) {
  EXPECT_EQ(Encodings::UTF8().internetName(), "UTF-8");
  EXPECT_EQ(Encodings::UTF16BE().internetName(), "UTF-16BE");
  EXPECT_EQ(Encodings::ISOLatin1().internetName(), "ISO-8859-1");
}

}  // namespace
