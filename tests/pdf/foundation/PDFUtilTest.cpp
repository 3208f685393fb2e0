#include "pdf/foundation/PDFUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/BackgroundTasks.h"

namespace {

// Bytes written out in hexadecimal make a failing comparison readable.
std::string hexOf(const std::string& bytes) { return PDFUtil::HexString(bytes); }

// ---- FStr -----------------------------------------------------------------------------------

struct FStrCase {
  double value;
  int32_t decimals;
  const char* expected;
};

TEST(PDFUtilFStr, WritesTheRoundedValueWithoutTrailingZerosOrNegativeZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<FStrCase> cases = {
      // three decimals, the precision of every coordinate
      {12, 3, "12"},
      {1680, 3, "1680"},
      {-3.25, 3, "-3.25"},
      {12.3456, 3, "12.346"},
      {7.0004, 3, "7"},
      {2.50001, 3, "2.5"},
      {0, 3, "0"},
      {-0.0, 3, "0"},
      {-0.0001, 3, "0"},
      {0.5, 3, "0.5"},
      {-0.125, 3, "-0.125"},
      {0.0006, 3, "0.001"},
      {-999.9996, 3, "-1000"},
      {1e20, 3, "100000000000000000000"},
      // no decimals, as for glyph widths
      {12.6, 0, "13"},
      {-0.4, 0, "0"},
      {2376, 0, "2376"},
      {-7.6, 0, "-8"},
      // fewer than none behaves as none
      {12.6, -1, "13"},
      {-3.25, std::numeric_limits<int32_t>::min(), "-3"},
      // more than ten behaves as ten
      {1.00000000001, 12, "1"},
      {0.1234567890123, 12, "0.123456789"},
      {1.5, std::numeric_limits<int32_t>::max(), "1.5"},
      // values no writer passes still give a PDF number
      {nan, 3, "0"},
      {infinity, 3, "0"},
      {-infinity, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
    EXPECT_EQ(PDFUtil::FStr(c.value, c.decimals), c.expected);
  }
}

TEST(PDFUtilFStr, UsesAPointUnderALocaleWithADecimalComma) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
  // The locale really writes a comma, so a point below is FStr's own doing.
  const std::string decimalPoint = std::localeconv()->decimal_point;
  const std::string fifty = PDFUtil::FStr(2.5, 3);
  const std::string four = PDFUtil::FStr(4, 3);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(decimalPoint, ",");
  EXPECT_EQ(fifty, "2.5");
  EXPECT_EQ(four, "4");
}

// mupdf and Ghostscript read a number's integer part in 32 bits, qpdf an integer in 64: what
// passes must be what all of them read back, and what fails would come back as another number.
TEST(PDFUtilIsWritableNumber, TakesTheNumbersEveryReaderReadsBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    bool writable;
  } cases[] = {
      {0, true},
      {1680, true},
      {-2376.5, true},
      {14400, true},
      {2147483647, true},
      {-2147483647, true},
      {2147483647.0000002, false},  // just beyond, though its text rounds back to the limit
      {2147483647.5, false},
      {2147483648, false},
      {-2147483648, false},
      {3000000000.5, false},
      {1e19, false},
      {-1e19, false},
      {std::numeric_limits<double>::max(), false},
      {nan, false},
      {infinity, false},
      {-infinity, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFUtil::IsWritableNumber(c.value), c.writable) << std::fixed << c.value;
}

// ---- EncodeStringForPDF -------------------------------------------------------------------

struct EncodeCase {
  const char* name;
  std::string text;  // UTF-8
  std::string expected;
};

TEST(PDFUtilEncodeStringForPDF, WritesMarkedUtf16BigEndianWithEscapes) {
  const std::vector<EncodeCase> cases = {
      {"empty text", "", std::string("\xFE\xFF", 2)},
      {"letter A", "A", std::string("\xFE\xFF\x00\x41", 4)},
      {"a ( b", "a(b", std::string("\xFE\xFF\x00\x61\x00\x5C\x28\x00\x62", 9)},
      {"backslash", "\\", std::string("\xFE\xFF\x00\x5C\x5C", 5)},
      {"U+0129, low byte 29", "\xC4\xA9", std::string("\xFE\xFF\x01\x5C\x29", 5)},
      {"closing parenthesis", ")", std::string("\xFE\xFF\x00\x5C\x29", 5)},
      {"U+2829, both bytes special", "\xE2\xA0\xA9", std::string("\xFE\xFF\x5C\x28\x5C\x29", 6)},
      {"U+010D, low byte CR", "\xC4\x8D", std::string("\xFE\xFF\x01\x5C\x72", 5)},
      {"carriage return", "\r", std::string("\xFE\xFF\x00\x5C\x72", 5)},
      {"line feed stays", "\n", std::string("\xFE\xFF\x00\x0A", 4)},
      {"U+1F600 as surrogate pair", "\xF0\x9F\x98\x80", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
      {"umlaut", "\xC3\xA4", std::string("\xFE\xFF\x00\xE4", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hexOf(PDFUtil::EncodeStringForPDF(c.text)), hexOf(c.expected));
  }
}

TEST(PDFUtilEncodeStringForPDF, YieldsOncePerUtf16Unit) {
  int yields = 0;
  fw::SetBackgroundTaskHook([&yields] { ++yields; });
  // a, U+00E4, U+1F600 (two units): four units in all
  PDFUtil::EncodeStringForPDF("a\xC3\xA4\xF0\x9F\x98\x80");
  fw::SetBackgroundTaskHook(nullptr);
  EXPECT_EQ(yields, 4);
}

// ---- HexString, FHex, kLF -----------------------------------------------------------------

struct HexStringCase {
  std::string bytes;
  const char* expected;
};

TEST(PDFUtilHexString, WritesTwoDigitsPerByte) {
  const std::vector<HexStringCase> cases = {
      {std::string("\x00\x01\x00\x00", 4), "00010000"},
      {"\x09", "09"},
      {"", ""},
      {"\xFF\xA0\x7F", "FFA07F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(PDFUtil::HexString(c.bytes), c.expected);
  }
}

struct FHexCase {
  int32_t value;
  int32_t width;
  const char* expected;
};

TEST(PDFUtilFHex, FillsOrCutsToTheWidth) {
  const std::vector<FHexCase> cases = {
      {65, 4, "0041"},
      {74565, 4, "2345"},
      {65, 14, "000000000041"},
      {65, 0, "41"},
      {65, -3, "41"},
      {0, 0, "0"},
      {0, 4, "0000"},
      {0xBEEF, 4, "BEEF"},
      {-1, 0, "FFFFFFFF"},
      {-2, 4, "FFFE"},
      {std::numeric_limits<int32_t>::min(), 0, "80000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
    EXPECT_EQ(PDFUtil::FHex(c.value, c.width), c.expected);
  }
}

TEST(PDFUtilLineEnd, IsOneLineFeed) { EXPECT_EQ(PDFUtil::kLF, std::string_view("\x0A", 1)); }

}  // namespace
