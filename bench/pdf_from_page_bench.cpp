#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "bench/support/RunComparedProgram.h"
#include "framework/core/Conv.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/DesktopServices.h"
#include "framework/gui/FileType.h"
#include "framework/media/Picture.h"
#include "page/Window1.h"
#include "support/TemporaryDirectory.h"

// The PDF button on a full page: 245 store pictures of 500 x 500 in the 13 x 19 grid,
// from the page state to the closed PDF file (the output picture drawn from the store,
// then written as a one-page PDF). Beside it the command-line way to a PDF of the same
// output picture: ImageMagick encodes it as JPEG, img2pdf wraps that in a PDF.
namespace {

namespace fs = std::filesystem;

constexpr int32_t kPictures = 245;
// Every fifth picture carries a caption, so the page draws text as well.
constexpr int32_t kCaptionEvery = 5;
// The programs of the command-line way; /usr/local/bin/convert is no ImageMagick here.
const char* const kConvert = "/usr/bin/convert";
const char* const kImg2pdf = "/usr/bin/img2pdf";

// No person at the desktop: the save dialog answers the benchmark's file, the temporary
// folder is the scratch folder's.
class BenchDesktop : public fw::DesktopServices {
public:
  explicit BenchDesktop(const fs::path& root) : mTemporary(root / "temp") {
    fs::create_directories(mTemporary);
  }
  std::shared_ptr<fw::FolderItem> saveAnswer;
  int32_t messages = 0;

  fs::path TemporaryFolder() override { return mTemporary; }
  int32_t MainScreenWidth() override { return 1280; }
  std::shared_ptr<fw::FolderItem> SaveFileDialog(const std::string&, const std::string&) override {
    return saveAnswer;
  }
  void MessageBox(const std::string&) override { ++messages; }

private:
  fs::path mTemporary;
};

// The places the screen render leaves for square pictures: each fitted into its cell less
// the frame (and the caption's room), centred in the cell.
void PlaceAsTheScreenPageDoes(Window1& window) {
  const int32_t cellWidth = fw::conv(static_cast<double>(window.randw) / window.aw);
  const int32_t cellHeight = fw::conv(static_cast<double>(window.randh) / window.ah);
  for (int32_t k = 1; k <= window.z; ++k) {
    const auto i = static_cast<size_t>(k);
    const int32_t c = (k - 1) % window.aw;
    const int32_t r = (k - 1) / window.aw;
    window.t[i] = k % kCaptionEvery == 0 ? "Bild " + std::to_string(k) : "";
    const int32_t side = std::min(cellWidth - 2, cellHeight - (window.t[i].empty() ? 2 : 14));
    window.x[i] = c * cellWidth + fw::conv((cellWidth - side) / 2.0);
    window.y[i] = r * cellHeight + fw::conv((cellHeight - side) / 2.0);
    window.w[i] = side;
    window.h[i] = side;
    window.tx[i] = c * cellWidth + 3;
    window.ty[i] = (r + 1) * cellHeight - 3;
  }
}

// The full page, made once: the store, the main window and its page state as the screen
// render leaves them, and the output picture as a file for the command-line way.
struct Page {
  Page() {
    auto services = std::make_unique<BenchDesktop>(scratch.Path());
    desktop = services.get();
    scope = std::make_unique<fw::SystemServices::Scope>(std::move(services));
    auto all = std::make_shared<fw::FileType>();
    all->Name = "All";
    fw::FileType::Register(all);

    window = &Window1::instance();
    for (int32_t n = 0; n < kPictures; ++n) {
      benchsupport::StorePhoto(static_cast<uint32_t>(n) + 1)
          ->SaveAsPicture(*window->ff->Child("Bild" + std::to_string(n)));
    }
    window->rechnen();
    window->z = kPictures;
    PlaceAsTheScreenPageDoes(*window);

    window->vorpdf();
    outputPicture = scratch.Path() / "page.ppm";
    window->pdfbild->Image().save(QString::fromStdString(outputPicture.string()));
  }

  testsupport::TemporaryDirectory scratch;
  BenchDesktop* desktop = nullptr;
  std::unique_ptr<fw::SystemServices::Scope> scope;
  Window1* window = nullptr;
  fs::path outputPicture;
};

Page& FullPage() {
  static Page page;
  return page;
}

void BM_PDFFromPage(benchmark::State& state) {
  Page& page = FullPage();
  const fs::path target = page.scratch.Path() / "Seite.pdf";
  page.desktop->saveAnswer = std::make_shared<fw::FolderItem>(target);
  for (auto _ : state) {
    page.window->vorpdf();
    page.window->alsPdf(page.window->pdfbild);
  }
  if (page.desktop->messages != 0) state.SkipWithError("the save failed");
  state.counters["grid_cells"] = page.window->aw * page.window->ah;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(target));
}
BENCHMARK(BM_PDFFromPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of it.
void BM_OutputPicture(benchmark::State& state) {
  Page& page = FullPage();
  for (auto _ : state) page.window->vorpdf();
}
BENCHMARK(BM_OutputPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOutputPicture(benchmark::State& state) {
  Page& page = FullPage();
  page.desktop->saveAnswer = std::make_shared<fw::FolderItem>(page.scratch.Path() / "Seite.pdf");
  page.window->vorpdf();
  for (auto _ : state) page.window->alsPdf(page.window->pdfbild);
  if (page.desktop->messages != 0) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveOutputPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same output picture through the command line, at the same JPEG quality.
void BM_ConvertThenImg2pdf(benchmark::State& state) {
  Page& page = FullPage();
  const std::string jpeg = (page.scratch.Path() / "page.jpg").string();
  const std::string pdf = (page.scratch.Path() / "page.pdf").string();
  const std::string quality = std::to_string(fw::Picture::kDefaultJPEGQuality);
  for (auto _ : state) {
    if (!benchsupport::RunComparedProgram(state, kConvert,
                                          {page.outputPicture.string(), "-quality", quality, jpeg},
                                          "imagemagick") ||
        !benchsupport::RunComparedProgram(state, kImg2pdf, {jpeg, "-o", pdf}, "img2pdf"))
      break;
  }
  std::error_code error;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(pdf, error));
}
BENCHMARK(BM_ConvertThenImg2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fw::Window::CloseAll();
  return 0;
}
