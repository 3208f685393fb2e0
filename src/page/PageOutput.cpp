#include "page/PageOutput.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/core/NilObjectException.h"
#include "framework/gui/DesktopServices.h"
#include "framework/media/Graphics.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPictureImage.h"

namespace {

// The page at four times the screen scale, and the output picture around it.
constexpr int32_t kScale = 4;
constexpr int32_t kPageWidth = 1520;
constexpr int32_t kPageHeight = 2240;
constexpr int32_t kOutputWidth = 1680;
constexpr int32_t kOutputHeight = 2376;
// 20 x 3.4 = 68 centres the page vertically, as 4 x 20 = 80 does across.
constexpr double kTopMarginScale = 3.4;

// The room a fitted picture leaves in its drawn place, below it the caption's.
constexpr int32_t kPictureInset = 2;
constexpr int32_t kCaptionInset = 14;

const char* const kCaptionFont = "Aral";
constexpr double kCaptionSize = 24;

// The PDF page holds the output picture at its pixel size, 10 units in from the top left.
constexpr double kPDFPageWidth = 1680.0;
constexpr double kPDFPageHeight = 2376.0;
constexpr double kImageOffset = 10.0;
constexpr int32_t kJPEGFormat = 1;

const char* const kProposedName = "Seite.pdf";
const char* const kPDFFileType = "application/pdf";
// The line end of this platform.
const char* const kEndOfLine = "\n";

int32_t times4(int32_t value) { return kScale * value; }

int32_t at(const std::vector<int32_t>& values, int32_t k) {
  return values[static_cast<size_t>(k)];
}

// One store picture of the output: its store number and the box it is fitted into.
struct FitJob {
  int32_t number;
  int32_t width;
  int32_t height;
};

// Reading and fitting the store pictures is nearly all of an output's time and touches
// nothing of the window, so worker threads do it ahead while this thread draws the page in
// order, with its yields where they would be without the workers. A job no worker has
// started yet is done by the thread that asks for it, so the output comes out the same
// with any number of workers, none included.
class FittingAhead {
public:
  struct Result {
    bool opened = false;
    std::shared_ptr<fw::Picture> fitted;
  };

  FittingAhead(std::shared_ptr<fw::FolderItem> folder, std::vector<FitJob> jobs)
      : mFolder(std::move(folder)), mJobs(std::move(jobs)),
        mSlots(std::make_unique<Slot[]>(mJobs.size())) {
    const size_t workers = std::min<size_t>(std::thread::hardware_concurrency(), mJobs.size());
    try {
      for (size_t i = 0; i < workers; ++i) mWorkers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer workers, or none: Take does what is left.
    }
  }

  ~FittingAhead() {
    mStop = true;
    for (std::thread& worker : mWorkers) worker.join();
  }

  FittingAhead(const FittingAhead&) = delete;
  FittingAhead& operator=(const FittingAhead&) = delete;

  // Job i's result, waiting for its worker if one has it; an exception raised by the job
  // comes out here.
  Result Take(size_t i) {
    Slot& slot = mSlots[i];
    if (!run(i)) slot.ready.wait(false, std::memory_order_acquire);
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.result);
  }

private:
  struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    Result result;
    std::exception_ptr error;
  };

  void work() {
    while (!mStop) {
      const size_t i = mNext.fetch_add(1);
      if (i >= mJobs.size()) return;
      run(i);
    }
  }

  // Does job i unless someone else took it first; answers whether this thread did it.
  bool run(size_t i) {
    Slot& slot = mSlots[i];
    if (slot.claimed.exchange(true)) return false;
    try {
      const FitJob& job = mJobs[i];
      auto picture = PictureStore::Load(mFolder.get(), job.number);
      slot.result.opened = picture != nullptr;
      // skalieren: the store's fit.
      if (picture) slot.result.fitted = PictureStore::Fit(picture, job.width, job.height);
    } catch (...) {
      slot.error = std::current_exception();
    }
    slot.ready.store(true, std::memory_order_release);
    slot.ready.notify_all();
    return true;
  }

  const std::shared_ptr<fw::FolderItem> mFolder;
  const std::vector<FitJob> mJobs;
  std::unique_ptr<Slot[]> mSlots;
  std::atomic<size_t> mNext{0};
  std::atomic<bool> mStop{false};
  std::vector<std::thread> mWorkers;
};

// The printer takes the picture once and scales it itself: a copy resampled to the
// printer's resolution would be hundreds of megabytes.
void printStretched(QPrinter& printer, const fw::Picture& picture) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QRectF(0, 0, printer.width(), printer.height()), picture.Image(),
                    QRectF(0, 0, picture.Width(), picture.Height()));
  painter.end();
}

}  // namespace

void PageOutput::Render() {
  auto page = fw::NewPicture(kPageWidth, kPageHeight, 32);
  auto g = page->Graphics();
  drawOutlines(g);
  drawPictures(g);

  mWindow.pdfbild = fw::NewPicture(kOutputWidth, kOutputHeight, 32);
  mWindow.pdfbild->Graphics().DrawPicture(page.get(), times4(mWindow.randx),
                                          fw::conv(mWindow.randy * kTopMarginScale));
}

void PageOutput::drawOutlines(fw::Graphics& g) const {
  // An empty store has no grid: no cells, so no outlines.
  if (mWindow.aw <= 0 || mWindow.ah <= 0) return;
  const int32_t cellWidth = fw::conv(mWindow.randw * double{kScale} / mWindow.aw);
  const int32_t cellHeight = fw::conv(mWindow.randh * double{kScale} / mWindow.ah);
  g.ForeColor(fw::Color::RGB(204, 204, 204));
  g.PenWidth(1);
  for (int32_t r = 0; r < mWindow.ah; ++r) {
    for (int32_t c = 0; c < mWindow.aw; ++c) {
      g.DrawRect(c * cellWidth, r * cellHeight, cellWidth - kPictureInset,
                 cellHeight - kPictureInset);
      fw::YieldToBackgroundTasks();
    }
    fw::YieldToBackgroundTasks();
  }
}

void PageOutput::drawPictures(fw::Graphics& g) const {
  g.ForeColor(fw::Color::RGB(0, 0, 0));
  g.TextFont(kCaptionFont);
  g.TextSize(kCaptionSize);
  // The arrays end at index 250; the count never reaches that, but it is not trusted to.
  const int32_t last = std::min(mWindow.z, Window1::kArrayUpperBound);
  std::vector<FitJob> jobs;
  for (int32_t k = 1; k <= last; ++k) {
    const int32_t width = times4(at(mWindow.w, k));
    const int32_t height = times4(at(mWindow.h, k));
    const bool captioned = !mWindow.t[static_cast<size_t>(k)].empty();
    jobs.push_back({k - 1, width - kPictureInset,
                    height - (captioned ? kCaptionInset : kPictureInset)});
  }
  FittingAhead pictures(mWindow.ff, std::move(jobs));
  for (int32_t k = 1; k <= last; ++k) {
    const FittingAhead::Result picture = pictures.Take(static_cast<size_t>(k - 1));
    if (picture.opened) {
      const std::string& caption = mWindow.t[static_cast<size_t>(k)];
      if (!caption.empty()) {
        g.DrawString(caption, times4(at(mWindow.tx, k)), times4(at(mWindow.ty, k)));
      }
      // A captioned picture drawn at most 3 pixels high on screen leaves no room to fit
      // into: it shows its caption alone.
      g.DrawPicture(picture.fitted.get(), times4(at(mWindow.x, k)), times4(at(mWindow.y, k)));
    }
    fw::YieldToBackgroundTasks();
  }
}

void PageOutput::Print() {
  QPrinter printer(QPrinter::HighResolution);
  const bool confirmed = fw::DesktopServices::Current().PrintDialog(printer);
  Render();
  if (confirmed) printStretched(printer, *mWindow.pdfbild);
}

void PageOutput::SaveAsPDF(const std::shared_ptr<fw::Picture>& pic) {
  auto file = fw::DesktopServices::Current().SaveFileDialog(kProposedName, kPDFFileType);
  if (!file) return;
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(kPDFPageWidth, kPDFPageHeight, 0, 0, 0, 0);
  document->AppendPage(page);
  auto image = std::make_shared<PDFPictureImage>(nullptr, 0.0, 0.0, 0.0, 0.0);
  image->Image = pic;
  image->Left(kImageOffset);
  image->Top(kImageOffset);
  image->DisplayWidth(static_cast<double>(fw::Deref(pic).Width()));
  image->DisplayHeight(static_cast<double>(pic->Height()));
  image->ImageFormat(kJPEGFormat);
  page->Append(image);
  if (!document->SavePDF(*file)) {
    fw::DesktopServices::Current().MessageBox(std::string("Fehler") + kEndOfLine + kEndOfLine +
                                              "Kann PDF nicht sichern in " + file->AbsolutePath() +
                                              ". Ist der Ordner geöffnet ?");
  }
}
