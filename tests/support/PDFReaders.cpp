#include "support/PDFReaders.h"

#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace testsupport {

void ExpectReadersAccept(const std::filesystem::path& file) {
  const std::string path = file.string();

  ProgramResult check = RunProgram("qpdf", {"--check", path});
  EXPECT_EQ(check.exitCode, 0) << "qpdf --check " << path << "\n" << check.out << check.err;
  EXPECT_EQ((check.out + check.err).find("WARNING"), std::string::npos) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;

  ProgramResult info = RunProgram("pdfinfo", {path});
  EXPECT_EQ(info.exitCode, 0) << "pdfinfo " << path << "\n" << info.err;
  EXPECT_TRUE(info.err.empty()) << "pdfinfo complains: " << info.err;

  ProgramResult trailer = RunProgram("mutool", {"show", path, "trailer"});
  EXPECT_EQ(trailer.exitCode, 0) << "mutool show " << path << " trailer\n" << trailer.err;
  EXPECT_NE(trailer.out.find("/Root"), std::string::npos) << trailer.out;
}

}  // namespace testsupport
