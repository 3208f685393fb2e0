#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Adds a test failure for every way the text departs from a classic single-section PDF
// file: a 15-byte header; one cross-reference subsection "0 size" whose first entry is the
// free head and whose in-use entries, 20 bytes each, point at "n 0 obj" for n = 1, 2, ...;
// "startxref" naming the offset of "xref"; a trailer with /Size size; "%%EOF" as the very
// last bytes.
void ExpectClassicLayout(const std::string& pdf, int64_t size);

// The text of object n, from "n 0 obj" up to and including "endobj", found through the
// cross-reference section; empty when the entry or the object is not there.
std::string ObjectText(const std::string& pdf, int64_t n);

}  // namespace testsupport
