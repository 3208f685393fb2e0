#pragma once

#include <string>
#include <string_view>

namespace PDFUtil {

// The characters of a PDF name after its "/": every byte outside 21..7E and every
// delimiter ( ) < > [ ] { } / % and # becomes "#" and two upper-case hexadecimal digits.
// An ordinary name (letters, digits, "-", "+", ...) comes back unchanged.
std::string EscapeName(std::string_view name);

}  // namespace PDFUtil
