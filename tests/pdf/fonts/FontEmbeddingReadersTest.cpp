#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFWriteEventListener.h"
#include "pdf/fonts/FontTextContent.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtable.h"
#include "support/PDFReaders.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// Installed fonts written into real PDF files and read back by real readers: the fonts
// they report, the text they copy out and the word widths they measure.
namespace {

using testsupport::RunProgram;

constexpr char kGreeting[] = "Grüße aus Köln € Ω “ ”";
constexpr double kTextSize = 20.0;

class FailureList : public PDFWriteEventListener {
public:
  bool WriteProgress(double) override { return false; }
  void WriteFailed(const PDFDocumentException& e) override { Failures.push_back(e.Message()); }
  std::vector<std::string> Failures;
};

// Writes one page with the text in the font; true when the writer answered true.
bool writeTextPage(const std::shared_ptr<PDFFont>& font, const std::string& text, bool embed,
                   const std::filesystem::path& file, FailureList& failures) {
  auto page = std::make_shared<PDFPage>(595, 842, 0, 0, 0, 0);
  page->Append(std::make_shared<fonttest::FontTextContent>(font, kTextSize, 50, 100, text));
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(page);
  PDFDocumentWriter writer;
  writer.EmbedFonts = embed;
  writer.SourceDocument = document;
  return writer.WriteToFile(fw::FolderItem(file), std::make_shared<FailureList>(failures)) &&
         failures.Failures.empty();
}

std::shared_ptr<PDFFont> loadedFont(const std::string& family, bool bold) {
  auto font = std::make_shared<PDFFont>(family, bold, false);
  font->LoadFontData();
  return font;
}

// The one font line of `pdffonts`, split into its columns.
std::vector<std::string> fontColumns(const std::filesystem::path& file) {
  const auto listing = RunProgram("pdffonts", {file.string()});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  std::istringstream lines(listing.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  EXPECT_EQ(rows.size(), 3u) << listing.out;
  if (rows.size() < 3) return {};
  std::istringstream fields(rows[2]);
  std::vector<std::string> columns;
  for (std::string field; fields >> field;) columns.push_back(field);
  return columns;
}

std::string copiedText(const std::filesystem::path& file) {
  const auto text = RunProgram("pdftotext", {"-enc", "UTF-8", "-nopgbrk", file.string(), "-"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  std::string out = text.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct Word {
  std::string Text;
  double Width;
};

std::vector<Word> measuredWords(const std::filesystem::path& file) {
  const auto html = RunProgram("pdftotext", {"-bbox", "-enc", "UTF-8", file.string(), "-"});
  EXPECT_EQ(html.exitCode, 0) << html.err;
  std::vector<Word> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.out.begin(), html.out.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[3], std::stod((*it)[2]) - std::stod((*it)[1])});
  return words;
}

// The advance widths of the word's characters in thousandths of an em, as fontTools reads
// them from the font file: a second reader of the same font.
double advanceOf(const std::filesystem::path& fontFile, const std::string& word) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "cmap = f.getBestCmap()\n"
      "units = f['head'].unitsPerEm\n"
      "print(sum(f['hmtx'][cmap[ord(c)]][0] for c in sys.argv[2]) * 1000.0 / units)\n";
  // Debian's interpreter, which has the fontTools of the installed packages.
  const auto result = RunProgram("/usr/bin/python3", {"-c", script, fontFile.string(), word});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.exitCode == 0 ? std::stod(result.out) : -1.0;
}

std::filesystem::path fileOfFont(const std::string& fullName) {
  auto& service = fw::FontService::Current();
  return service.FileSpecification(service.FindFromName(fullName)).File;
}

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
  FailureList failures;
  ASSERT_TRUE(writeTextPage(loadedFont(face.Family, face.Bold), kGreeting, true, file, failures))
      << testing::PrintToString(failures.Failures);

  testsupport::ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);
  const auto columns = fontColumns(file);
  // name, type (two words), encoding, emb, sub, uni, object, generation
  ASSERT_EQ(columns.size(), 9u) << testing::PrintToString(columns);
  EXPECT_EQ(columns[1] + " " + columns[2], "CID TrueType");
  EXPECT_EQ(columns[3], "Identity-H");
  EXPECT_EQ(columns[4], "yes");
  EXPECT_EQ(columns[6], "yes");
  EXPECT_EQ(copiedText(file), kGreeting);

  const auto fontFile = fileOfFont(face.FullName);
  for (const Word& word : measuredWords(file)) {
    SCOPED_TRACE(word.Text);
    EXPECT_NEAR(word.Width, advanceOf(fontFile, word.Text) * kTextSize / 1000.0, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, EmbeddedFontReadersTest,
                         testing::Values(InstalledFace{"DejaVu Sans", false, "DejaVu Sans"},
                                         InstalledFace{"DejaVu Sans", true, "DejaVu Sans Bold"},
                                         InstalledFace{"DejaVu Serif", false, "DejaVu Serif"}));

}  // namespace
