#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/PDFWriteEventListener.h"

class PDFFont;

// Pages of text in one font written to real files, and what real readers say of them.
namespace fonttest {

inline constexpr char kGreeting[] = "Grüße aus Köln € Ω “ ”";
inline constexpr double kTextSize = 20.0;

// Keeps the message of every failure a write reports.
class FailureList : public PDFWriteEventListener {
public:
  bool WriteProgress(double) override { return false; }
  void WriteFailed(const PDFDocumentException& e) override;
  std::vector<std::string> Failures;
};

// Writes one page with the text in the font at kTextSize; the writer's answer.
bool WriteTextPage(const std::shared_ptr<PDFFont>& font, const std::string& text, bool embed,
                   const std::filesystem::path& file, const std::shared_ptr<FailureList>& failures);

// Writes one page with each text in its font, one line below the other.
bool WriteTextLines(const std::vector<std::pair<std::shared_ptr<PDFFont>, std::string>>& lines, bool embed,
                    const std::filesystem::path& file, const std::shared_ptr<FailureList>& failures);

// The dark pixels Ghostscript draws on the first page at 72 dpi: what it draws, not what
// its text device would copy out (that follows the encoding even where no glyph is drawn).
int64_t GhostscriptInk(const std::filesystem::path& file);

// The columns of the one font line of `pdffonts`: name, type (one or two words), encoding,
// emb, sub, uni, object, generation.
std::vector<std::string> FontColumns(const std::filesystem::path& file);

// The text `pdftotext` copies out, without the line ends after it.
std::string CopiedText(const std::filesystem::path& file);

// The text Ghostscript's text device copies out, without the blanks and line ends around it.
std::string GhostscriptCopiedText(const std::filesystem::path& file);

// The text mupdf copies out, without the blanks and line ends around it.
std::string MutoolCopiedText(const std::filesystem::path& file);

// The font file Ghostscript loads to draw the page's one font that is not embedded (its
// substitute's name, "NimbusRoman-Italic" say); "" when it loads none.
std::string GhostscriptSubstitute(const std::filesystem::path& file);

// What mupdf's font for the first character of the first page is: "mono", "serif",
// "italic", "bold", each where it holds, joined by blanks; for a font not embedded these
// are the properties of the substitute mupdf chose.
std::string MupdfFontTraits(const std::filesystem::path& file);

// The value of the /Flags entry of the file's font descriptor; "" without one.
std::string DescriptorFlags(const std::filesystem::path& file);

struct Word {
  std::string Text;
  double Width;
};
// Every word `pdftotext -bbox` finds, with its width in page units.
std::vector<Word> MeasuredWords(const std::filesystem::path& file);

// The advance widths of the word's characters in thousandths of an em, as fontTools reads
// them from the font file: a second reader of the same font.
double AdvanceOf(const std::filesystem::path& fontFile, const std::string& word);

// The file of the installed face of that full name.
std::filesystem::path FileOfFont(const std::string& fullName);

}  // namespace fonttest
