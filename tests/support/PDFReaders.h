#pragma once

#include <filesystem>

namespace testsupport {

// Adds a test failure for every real reader that finds fault with the file:
// `qpdf --check` (exit 0 and no warning), `pdfinfo` (exit 0), `mutool show ... trailer`
// (exit 0), and drawing every page by `pdftoppm` and `mutool draw` (exit 0, nothing said).
void ExpectReadersAccept(const std::filesystem::path& file);

// Ghostscript interprets every page (exit 0, nothing said).
void ExpectGhostscriptAccepts(const std::filesystem::path& file);

// The parts of that check that hold for every file: qpdf and mutool.
void ExpectQpdfAndMutoolAccept(const std::filesystem::path& file);

}  // namespace testsupport
