#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/FontTextContent.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/foundation/PDFUtil.h"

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

}  // namespace
