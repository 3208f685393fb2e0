#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/FontBytes.h"
#include "pdf/fonts/FontTextContent.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/SampleFont.h"
#include "pdf/foundation/PDFUtil.h"
#include "support/TemporaryDirectory.h"

// Documents of their own written on separate threads, each with fonts of its own, as a user
// of the PDF classes may: the font service and the writer's state are shared between them.
namespace {

constexpr int kThreads = 4;

// One page with a line in each font, written to a string; the dates taken out.
std::string writeDocument(bool embed) {
  auto page = std::make_shared<PDFPage>(595, 842, 0, 0, 0, 0);
  double top = 100;
  for (const char* family : {"DejaVu Sans", "DejaVu Serif"}) {
    auto font = std::make_shared<PDFFont>(family, false, false);
    font->LoadFontData();
    page->Append(std::make_shared<fonttest::FontTextContent>(font, 20, 50, top, "Grüße aus Köln"));
    top += 40;
  }
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(page);
  PDFDocumentWriter writer;
  writer.EmbedFonts = embed;
  writer.SourceDocument = document;
  std::string text;
  if (!writer.WriteToString(text, nullptr)) return "";
  return std::regex_replace(text, std::regex(R"(\(D:[^)]*\))"), "()");
}

TEST(FontThreadsTest, DocumentsWrittenOnSeparateThreadsWithTheirOwnFontsComeOutAsOnOneThread) {
  const std::string expected = writeDocument(true);
  ASSERT_FALSE(expected.empty());
  // A service whose face list is not made yet: the threads' first lookups make it together.
  const fw::FontService::Scope freshService(std::make_unique<fw::FontService>());
  std::vector<std::string> written(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&written, i] { written[static_cast<size_t>(i)] = writeDocument(true); });
  for (auto& thread : threads) thread.join();
  for (const auto& text : written) EXPECT_EQ(text, expected);
}

// A family whose one face lies in a suitcase: an empty file whose resource fork (its
// AppleDouble sidecar) holds the face as an 'sfnt' resource, so that every load of the font
// opens, reads and closes the fork. The service answers from several threads at once.
class SuitcaseFontService : public fw::FontService {
public:
  static constexpr char kFamily[] = "Koffer Sans";

  explicit SuitcaseFontService(const std::filesystem::path& folder) : mSuitcase(folder / "Koffer") {
    fonttest::SampleFontSpec spec;
    spec.Advances = {500, 611, 722, 250, 300};
    fonttest::WriteFile(mSuitcase, "");
    fonttest::WriteSidecar(
        mSuitcase,
        fonttest::MakeResourceFork({{"FOND", 128, kFamily, "family"},
                                    {"sfnt", 300, kFamily, fonttest::MakeSfnt(fonttest::SampleFontTables(spec))}}));
  }
  std::vector<fw::FontFace> ListFaces() override { return {{mSuitcase, 0, kFamily, "", "", "", "TrueType", {}, {}}}; }

private:
  std::filesystem::path mSuitcase;
};

// What a loaded font of the suitcase answers; "" when the load failed.
std::string loadSuitcaseFont() {
  try {
    auto font = std::make_shared<PDFFont>(SuitcaseFontService::kFamily, false, false);
    font->LoadFontData();
    return font->PostScriptName() + " " + std::to_string(font->GetCharacterWidth('A')) + " " +
           std::to_string(font->GetCharacterWidth('B'));
  } catch (const PDFDocumentException& failure) {
    return std::string("failed: ") + failure.what();
  }
}

TEST(FontThreadsTest, FontsOfASuitcaseLoadOnSeveralThreadsAtOnceAsOnOne) {
  constexpr int kSuitcaseThreads = 8;
  constexpr int kLoadsEach = 150;
  const testsupport::TemporaryDirectory folder;
  const fw::FontService::Scope suitcase(std::make_unique<SuitcaseFontService>(folder.Path()));
  const std::string expected = loadSuitcaseFont();
  ASSERT_EQ(expected, "Sample-Bold 611.000000 722.000000");
  std::vector<int> wrong(kSuitcaseThreads, 0);
  std::vector<std::string> firstWrong(kSuitcaseThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSuitcaseThreads; ++i)
    threads.emplace_back([&, i] {
      const auto t = static_cast<size_t>(i);
      for (int load = 0; load < kLoadsEach; ++load) {
        const std::string loaded = loadSuitcaseFont();
        if (loaded == expected) continue;
        if (wrong[t]++ == 0) firstWrong[t] = loaded;
      }
    });
  for (auto& thread : threads) thread.join();
  for (size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t << ": " << firstWrong[t];
}

}  // namespace
