#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The functions with which every PDF object writes its text. Everything they answer is a
// byte string; nothing converts or validates it on the way into the file.
namespace PDFUtil {

// The text of a PDF number: at most `decimals` fraction digits (0 or fewer: an integer,
// more than 10: 10), "." as the decimal point whatever the locale, no trailing zeros, no
// exponent, and never "-0".
std::string FStr(double value, int32_t decimals);

// The largest magnitude a number of the PDF text may have. mupdf and Ghostscript read the
// integer part of every number, real or not, into 32 bits: 2147483648 comes back as
// -2147483648 and 3000000000.5 as a negative real, and qpdf refuses an integer beyond 64 bits.
inline constexpr double kLargestNumber = 2147483647.0;

// Whether FStr's text of the value is read back as that value by every reader: finite, and
// no larger in magnitude than kLargestNumber.
bool IsWritableNumber(double value);

// An indirect reference to the object of that number: "12 0 R".
std::string Reference(int32_t objectNumber);

// The line end of the PDF text: one line feed.
inline constexpr std::string_view kLF = "\n";

// The body of a literal string holding a text string: the byte-order mark FE FF, the text
// (UTF-8) in UTF-16BE, and a backslash before every byte 5C, 28, 29 and 0D.
std::string EncodeStringForPDF(std::string_view text);

// Two hexadecimal digits for every byte, joined without separators.
std::string HexString(std::string_view bytes);

// The value in hexadecimal; for a width above 0, filled with zeros on the left (at most ten)
// and cut to its last `width` digits.
std::string FHex(int32_t value, int32_t width);

// Threads: the functions here keep no state and may be called from any thread.

}  // namespace PDFUtil
