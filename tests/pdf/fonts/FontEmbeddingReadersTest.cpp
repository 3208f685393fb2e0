/*
 * Embeds installed DejaVu faces into a one-page PDF and checks what external readers make of it.
 * Each case writes the text with WriteTextPage and checks that the readers and Ghostscript accept
 * the file. It then checks the pdffonts columns for the font and compares the text copied out by
 * three readers with what was written. The parameterised test also compares each measured word
 * width with the advances read from the face's installed file. The second test repeats the
 * write-and-copy check for letters past U+00FF across three families, each regular and bold.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/fonts/FontPDFChecks.h"
#include "pdf/fonts/PDFFont.h"
#include "support/PDFReaders.h"
#include "support/TemporaryDirectory.h"

// Installed fonts embedded into real PDF files and read back by real readers: the fonts
// they report, the text they copy out and the word widths they measure.
namespace {

using namespace fonttest;

// Family and Bold select the font to embed. FullName locates the installed file that the width
// check reads from, so the bold case measures against the bold file.
struct InstalledFace {
  const char* Family;
  bool Bold;
  const char* FullName;
};

class EmbeddedFontReadersTest : public testing::TestWithParam<InstalledFace> {};

TEST_P(EmbeddedFontReadersTest, ReadersShowTheCIDFontCopyTheTextAndMeasureTheAdvances) {
  const InstalledFace face = GetParam();
  const testsupport::TemporaryDirectory folder;
  const auto file = folder / "text.pdf";
  auto font = std::make_shared<PDFFont>(face.Family, face.Bold, false);
  font->LoadFontData();
  auto failures = std::make_shared<FailureList>();
  // ASSERT ends the case on a failed write and prints every failure the list collected.
  ASSERT_TRUE(WriteTextPage(font, kGreeting, true, file, failures)) << testing::PrintToString(failures->Failures);

  testsupport::ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);
  const auto columns = FontColumns(file);
  // The two-word type "CID TrueType" fills columns 1 and 2, which pushes the encoding to column 3;
  // column 4 is the embedded column.
  ASSERT_EQ(columns.size(), 9u) << testing::PrintToString(columns);
  EXPECT_EQ(columns[1] + " " + columns[2], "CID TrueType");
  EXPECT_EQ(columns[3], "Identity-H");
  EXPECT_EQ(columns[4], "yes");
  EXPECT_EQ(columns[6], "yes");
  EXPECT_EQ(CopiedText(file), kGreeting);
  EXPECT_EQ(GhostscriptCopiedText(file), kGreeting);
  EXPECT_EQ(MutoolCopiedText(file), kGreeting);

  const auto fontFile = FileOfFont(face.FullName);
  const auto words = MeasuredWords(file);
  EXPECT_EQ(words.size(), 7u);
  for (const Word& word : words) {
    SCOPED_TRACE(word.Text);
    // The reader's width should equal the advance, taken as thousandths of the text size, times
    // kTextSize. An advance of 2500 at size 12 gives 30, within 0.05.
    EXPECT_NEAR(word.Width, AdvanceOf(fontFile, word.Text) * kTextSize / 1000.0, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, EmbeddedFontReadersTest,
                         testing::Values(InstalledFace{"DejaVu Sans", false, "DejaVu Sans"},
                                         InstalledFace{"DejaVu Sans", true, "DejaVu Sans Bold"},
                                         InstalledFace{"DejaVu Serif", false, "DejaVu Serif"}));

// Letters past U+00FF stand in the map among thousands of glyphs: every reader must copy
// each back as the letter it is.
TEST(EmbeddedFontTextTest, EveryReaderCopiesLettersPastTheFirst256CharactersOutAsTheyStand) {
  // Six combinations of family and bold. SCOPED_TRACE names the failing one, and a failed ASSERT
  // ends the whole test, not just that loop pass.
  const std::string letters = "äöüß€“”";
  for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
    for (const bool bold : {false, true}) {
      SCOPED_TRACE(testing::Message() << family << (bold ? " Bold" : ""));
      // A fresh folder per combination, so no file is left over from the previous pass.
      const testsupport::TemporaryDirectory folder;
      const auto file = folder / "letters.pdf";
      auto font = std::make_shared<PDFFont>(family, bold, false);
      font->LoadFontData();
      auto failures = std::make_shared<FailureList>();
      ASSERT_TRUE(WriteTextPage(font, letters, true, file, failures)) << testing::PrintToString(failures->Failures);
      EXPECT_EQ(CopiedText(file), letters);
      EXPECT_EQ(GhostscriptCopiedText(file), letters);
      EXPECT_EQ(MutoolCopiedText(file), letters);
    }
  }
}

}  // namespace
