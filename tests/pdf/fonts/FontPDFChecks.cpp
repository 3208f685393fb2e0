/*
 * Writes one-page test PDFs through the document writer and asks outside programs what they make
 * of the files. Those programs are Ghostscript, pdffonts, pdftotext, mutool and a Python fontTools
 * script. Each check runs one program through RunProgram and records a gtest expectation on its
 * exit code, with the program's error output as the message. It then parses the program's standard
 * output or a file the program wrote. Several checks return an empty string, an empty vector or -1
 * when the output holds nothing they look for, so the caller's own comparison fails as well.
 */
#include "pdf/fonts/FontPDFChecks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "framework/core/FolderItem.h"
#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/FontTextContent.h"
#include "support/RunProgram.h"

namespace fonttest {

using testsupport::RunProgram;

// Only the message is kept, in the order the writer reports failures, so a test can print the
// whole list when a write returns false.
void FailureList::WriteFailed(const PDFDocumentException& e) { Failures.push_back(e.Message()); }

bool WriteTextPage(const std::shared_ptr<PDFFont>& font, const std::string& text, bool embed,
                   const std::filesystem::path& file, const std::shared_ptr<FailureList>& failures) {
  return WriteTextLines({{font, text}}, embed, file, failures);
}

bool WriteTextLines(const std::vector<std::pair<std::shared_ptr<PDFFont>, std::string>>& lines, bool embed,
                    const std::filesystem::path& file, const std::shared_ptr<FailureList>& failures) {
  // 595 by 842 page units is the A4 size in points.
  auto page = std::make_shared<PDFPage>(595, 842, 0, 0, 0, 0);
  double top = 100;
  // Each baseline lies two text sizes below the one before and 50 units from the left: with
  // kTextSize 20, the lines fall at 100, 140 and 180 from the top.
  for (const auto& [font, text] : lines) {
    page->Append(std::make_shared<FontTextContent>(font, kTextSize, 50, top, text));
    top += 2 * kTextSize;
  }
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(page);
  PDFDocumentWriter writer;
  writer.EmbedFonts = embed;
  writer.SourceDocument = document;
  // Failures go to the given listener; the return value is the writer's own.
  return writer.WriteToFile(fw::FolderItem(file), failures);
}

int64_t GhostscriptInk(const std::filesystem::path& file) {
  // The picture is written beside the PDF and named after its stem, so text.pdf is drawn to
  // text-gs.pgm.
  const auto picture = file.parent_path() / (file.stem().string() + "-gs.pgm");
  // pgmraw writes one gray byte per pixel, and at 72 dpi one pixel covers one page unit.
  const auto drawn = RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", "-r72",
                                       "-sOutputFile=" + picture.string(), file.string()});
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  std::ifstream in(picture, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "P5", width, height and the largest value, each after blanks or comment lines; then
  // one blank and the samples.
  size_t at = 2;
  // The header parse starts past the two-byte magic and walks three numeric fields: width, height
  // and largest value.
  for (int field = 0; field < 3; ++field) {
    while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      // A comment runs to its line end, and the newline is then skipped as a blank.
      if (bytes[at] == '#') at = bytes.find('\n', at);
      else ++at;
    }
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  int64_t dark = 0;
  // One blank after the largest value ends the header, so the samples begin one past at; a sample
  // byte below 128 counts as dark.
  for (size_t i = at + 1; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) < 128) ++dark;
  // The magic is checked only after counting, so a file that is not a raw PGM still yields a count
  // while this expectation fails.
  EXPECT_EQ(bytes.compare(0, 2, "P5"), 0);
  return dark;
}

std::vector<std::string> FontColumns(const std::filesystem::path& file) {
  const auto listing = RunProgram("pdffonts", {file.string()});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  std::istringstream lines(listing.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // pdffonts prints a header line and a dashed rule before one line per font, so exactly three
  // lines means exactly one font.
  EXPECT_EQ(rows.size(), 3u) << listing.out;
  if (rows.size() < 3) return {};
  std::istringstream fields(rows[2]);
  std::vector<std::string> columns;
  // Splitting on blanks turns a two-word type into two columns, which is why callers count the
  // later columns from the end.
  for (std::string field; fields >> field;) columns.push_back(field);
  return columns;
}

std::string CopiedText(const std::filesystem::path& file) {
  // -nopgbrk leaves out the form feed after the page, and "-" sends the text to standard output.
  const auto text = RunProgram("pdftotext", {"-enc", "UTF-8", "-nopgbrk", file.string(), "-"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  std::string out = text.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

namespace {

// Blanks and line ends before and after the text, as each reader lays the page out its own way.
std::string trimmed(std::string text) {
  // Carriage returns and form feeds are trimmed as well as blanks and newlines.
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

}  // namespace

std::string GhostscriptCopiedText(const std::filesystem::path& file) {
  const auto text =
      RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-sOutputFile=-", file.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  return trimmed(text.out);
}

std::string MutoolCopiedText(const std::filesystem::path& file) {
  // -F txt makes mutool draw write text instead of a picture, and -o - sends it to standard
  // output.
  const auto text = RunProgram("mutool", {"draw", "-q", "-F", "txt", "-o", "-", file.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  return trimmed(text.out);
}

std::string GhostscriptSubstitute(const std::filesystem::path& file) {
  // Without -q Ghostscript names each font file it loads for a font the file does not hold.
  const auto run = RunProgram("gs", {"-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The group captures everything after the last slash of the loaded path, up to the next blank;
  // only the first such line in the output counts.
  const std::regex loading(R"re(Loading font \S+ \(or substitute\) from \S*/([^/\s]+))re");
  std::smatch found;
  return std::regex_search(run.out, found, loading) ? found[1].str() : "";
}

std::string MupdfFontTraits(const std::filesystem::path& file) {
  // The script is written beside the PDF under a fixed name, so every call rewrites it.
  const auto script = file.parent_path() / "font-traits.js";
  // The walker keeps the traits of the first character only and ignores later ones; "-" is printed
  // when the page yields no character.
  std::ofstream(script) << "var page = new Document(scriptArgs[0]).loadPage(0);\n"
                           "var traits = null;\n"
                           "page.toStructuredText().walk({ onChar: function (c, origin, font) {\n"
                           "  if (traits !== null) return;\n"
                           "  traits = [];\n"
                           "  if (font.isMono()) traits.push('mono');\n"
                           "  if (font.isSerif()) traits.push('serif');\n"
                           "  if (font.isItalic()) traits.push('italic');\n"
                           "  if (font.isBold()) traits.push('bold');\n"
                           "}});\n"
                           "print(traits === null ? '-' : traits.join(' '));\n";
  // The PDF path comes after the script path and reaches the script as scriptArgs[0].
  const auto run = RunProgram("mutool", {"run", script.string(), file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return trimmed(run.out);
}

std::string DescriptorFlags(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw file bytes are searched, so the match needs the literal "/Type /FontDescriptor" with
  // one blank. [^>]* keeps it before the first '>' that follows, and only the first match is used.
  const std::regex flags(R"re(/Type /FontDescriptor [^>]*/Flags (\d+))re");
  std::smatch found;
  return std::regex_search(bytes, found, flags) ? found[1].str() : "";
}

std::vector<Word> MeasuredWords(const std::filesystem::path& file) {
  const auto html = RunProgram("pdftotext", {"-bbox", "-enc", "UTF-8", file.string(), "-"});
  EXPECT_EQ(html.exitCode, 0) << html.err;
  std::vector<Word> words;
  // Only the x bounds are captured; the y attributes merely have to be numbers.
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.out.begin(), html.out.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[3], std::stod((*it)[2]) - std::stod((*it)[1])});
  return words;
}

double AdvanceOf(const std::filesystem::path& fontFile, const std::string& word) {
  // The script sums the hmtx advances of the glyphs the best cmap gives and scales them to 1000
  // per em: a glyph 1229 units wide in a 2048-unit em gives 600.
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
  // -1 marks a failed run, for instance a character the cmap lacks, which stops the script with a
  // KeyError.
  return result.exitCode == 0 ? std::stod(result.out) : -1.0;
}

std::filesystem::path FileOfFont(const std::string& fullName) {
  auto& service = fw::FontService::Current();
  // The name is resolved through the current font service, so a test's installed service decides
  // which file is returned.
  return service.FileSpecification(service.FindFromName(fullName)).File;
}

}  // namespace fonttest
