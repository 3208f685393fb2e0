/*
 * Runs real PDF tools on a written file through RunProgram and turns any non-zero exit or
 * unexpected output into a GoogleTest failure. ExpectReadersAccept adds pdfinfo and two renderers
 * to the qpdf and mutool checks; Ghostscript is checked on its own.
 */
#include "support/PDFReaders.h"

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

namespace testsupport {

void ExpectQpdfAndMutoolAccept(const std::filesystem::path& file) {
  const std::string path = file.string();

  ProgramResult check = RunProgram("qpdf", {"--check", path});
  EXPECT_EQ(check.exitCode, 0) << "qpdf --check " << path << "\n" << check.out << check.err;
  // Warnings are searched for in both output streams together.
  EXPECT_EQ((check.out + check.err).find("WARNING"), std::string::npos) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;

  ProgramResult trailer = RunProgram("mutool", {"show", path, "trailer"});
  EXPECT_EQ(trailer.exitCode, 0) << "mutool show " << path << " trailer\n" << trailer.err;
  // A /Root entry shows mutool found the trailer and its catalogue reference.
  EXPECT_NE(trailer.out.find("/Root"), std::string::npos) << trailer.out;
}

void ExpectReadersAccept(const std::filesystem::path& file) {
  ExpectQpdfAndMutoolAccept(file);
  ProgramResult info = RunProgram("pdfinfo", {file.string()});
  EXPECT_EQ(info.exitCode, 0) << "pdfinfo " << file << "\n" << info.err;
  // pdfinfo writes its report to standard output, so anything on standard error counts as a
  // complaint.
  EXPECT_TRUE(info.err.empty()) << "pdfinfo complains: " << info.err;

  // Drawing decodes every stream, which the checks above leave alone; a low resolution
  // keeps it quick.
  const TemporaryDirectory drawn;
  ProgramResult poppler = RunProgram("pdftoppm", {"-r", "9", file.string(), (drawn / "poppler").string()});
  EXPECT_EQ(poppler.exitCode, 0) << "pdftoppm " << file << "\n" << poppler.err;
  EXPECT_TRUE(poppler.err.empty()) << "pdftoppm complains: " << poppler.err;
  ProgramResult mupdf =
      RunProgram("mutool", {"draw", "-q", "-N", "-r", "9", "-o", (drawn / "mupdf-%d.pnm").string(), file.string()});
  EXPECT_EQ(mupdf.exitCode, 0) << "mutool draw " << file << "\n" << mupdf.err;
  EXPECT_TRUE(mupdf.err.empty()) << "mutool draw complains: " << mupdf.err;
}

void ExpectGhostscriptAccepts(const std::filesystem::path& file) {
  ProgramResult gs = RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", file.string()});
  EXPECT_EQ(gs.exitCode, 0) << "gs " << file << "\n" << gs.out << gs.err;
  // -q suppresses the banner and the nullpage device discards what is drawn, so any output at all
  // is a complaint.
  EXPECT_TRUE(gs.out.empty() && gs.err.empty()) << "Ghostscript complains: " << gs.out << gs.err;
}

}  // namespace testsupport
