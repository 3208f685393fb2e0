#include "page/PageOutput.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/core/OrderedWork.h"
#include "framework/core/WriteFault.h"
#include "framework/gui/DesktopServices.h"
#include "framework/gui/PrinterPage.h"
#include "framework/media/Graphics.h"
#include "page/ErrorMessage.h"
#include "page/PageGrid.h"
#include "page/PictureStore.h"
#include "page/PictureThreads.h"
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
constexpr double kPDFPageWidth = kOutputWidth;
constexpr double kPDFPageHeight = kOutputHeight;
constexpr double kImageOffset = 10.0;
constexpr int32_t kJPEGFormat = 1;

const char* const kProposedName = "Seite.pdf";
const char* const kPDFFileType = "application/pdf";

int32_t times4(int32_t value) { return kScale * value; }

int32_t at(const std::vector<int32_t>& values, int32_t k) {
  return values[static_cast<size_t>(k)];
}

// A store picture as a worker leaves it for the output: whether its file opened, and the
// picture fitted into its box (nullptr where the box has no room).
struct FittedPicture {
  bool opened = false;
  std::shared_ptr<fw::Picture> picture;
};

struct Box {
  int32_t width, height;
};

}  // namespace

void PageOutput::Render() {
  // The previous output shows an older page: it goes whether or not a new one can be made.
  mPage.pdfbild = nullptr;
  auto page = fw::NewPicture(kPageWidth, kPageHeight, 32);
  if (!page) return;
  auto g = page->Graphics();
  drawOutlines(g);
  drawPictures(g);

  auto output = fw::NewPicture(kOutputWidth, kOutputHeight, 32);
  if (!output) return;
  output->Graphics().DrawPicture(page.get(), times4(mPage.randx),
                                 fw::conv(mPage.randy * kTopMarginScale));
  mPage.pdfbild = std::move(output);
}

void PageOutput::drawOutlines(fw::Graphics& g) const {
  // An empty store has no grid: no cells, so no outlines.
  if (mPage.aw <= 0 || mPage.ah <= 0) return;
  // The pictures sit at four times their places on the screen page, whose cells are whole
  // pixels; so the outlines take four times those cells. The output page divided anew
  // (2240 / 17 rows against 4 x (560 / 17)) would move every row's outline a little further
  // from its pictures.
  const int32_t cellWidth = times4(PageGrid::CellSide(mPage.randw, mPage.aw));
  const int32_t cellHeight = times4(PageGrid::CellSide(mPage.randh, mPage.ah));
  g.ForeColor(fw::Color::RGB(204, 204, 204));
  g.PenWidth(1);
  for (int32_t r = 0; r < mPage.ah; ++r) {
    for (int32_t c = 0; c < mPage.aw; ++c) {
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
  // The pictures the screen shows, at their places there: those a load stored since the
  // last render have no places yet. The arrays end at index 250; the count never reaches
  // that, but it is not trusted to.
  const int32_t last =
      std::max(0, std::min({mPage.z, mDrawn.placed, PicturePlaces::kArrayUpperBound}));
  // The boxes are taken now: the workers read no page state.
  std::vector<Box> boxes;
  for (int32_t k = 1; k <= last; ++k) {
    const bool captioned = !mPage.t[static_cast<size_t>(k)].empty();
    boxes.push_back({times4(at(mDrawn.w, k)) - kPictureInset,
                     times4(at(mDrawn.h, k)) - (captioned ? kCaptionInset : kPictureInset)});
  }
  // Each store picture is read and fitted (skalieren, the store's fit that Window1 hands
  // on) on the workers, ahead of the loop that draws them in order; one they have not
  // started yet this thread fits itself, as the page's render does.
  fw::OrderedWork<FittedPicture> fitted(
      mThreads.Pool(), last, mThreads.Ahead(),
      [folder = mPage.ff, boxes = std::move(boxes)](int32_t index) {
        auto stored = PictureStore::Load(folder.get(), index);
        if (!stored) return FittedPicture{};
        const Box& box = boxes[static_cast<size_t>(index)];
        return FittedPicture{true, PictureStore::Fit(stored, box.width, box.height)};
      });
  for (int32_t k = 1; k <= last; ++k) {
    const FittedPicture picture = fitted.Next();
    if (picture.opened) {
      const std::string& caption = mPage.t[static_cast<size_t>(k)];
      const bool captioned = !caption.empty();
      if (captioned) {
        g.DrawString(caption, times4(at(mDrawn.tx, k)), times4(at(mDrawn.ty, k)));
      }
      // A captioned picture drawn at most 3 pixels high on screen leaves no room to fit
      // into: it shows its caption alone.
      g.DrawPicture(picture.picture.get(), times4(at(mDrawn.x, k)), times4(at(mDrawn.y, k)));
    }
    fw::YieldToBackgroundTasks();
  }
}

void PageOutput::Print() {
  auto printerPage = fw::PrinterPage::OpenPrinterDialog();
  Render();
  if (!printerPage) return;
  // Without an output picture (too large to hold just now) nothing is drawn, and a page
  // that nothing was drawn on is not printed. Out of memory while drawing or ending it,
  // the printer page abandons it and the program goes on.
  if (mPage.pdfbild)
    printerPage->DrawPicture(*mPage.pdfbild, 0, 0, printerPage->Width(), printerPage->Height());
  printerPage->Print();
}

void PageOutput::SaveAsPDF(const std::shared_ptr<fw::Picture>& pic) {
  auto file = fw::DesktopServices::Current().SaveFileDialog(kProposedName, kPDFFileType);
  if (!file) return;
  // Without a picture there is no page to save: the PDF classes would write an empty one.
  int errorNumber = 0;
  if (!pic || !savePDF(pic, *file, errorNumber)) {
    // A full disk and a folder that takes no files need different mends of the user's.
    const std::string cause = fw::WriteCause(fw::WriteFaultOf(errorNumber));
    ErrorMessage::Say("Kann PDF nicht sichern in " + file->AbsolutePath() + ". Ist der Ordner geöffnet ?" +
                      (cause.empty() ? "" : " " + cause));
  }
}

bool PageOutput::savePDF(const std::shared_ptr<fw::Picture>& pic, const fw::FolderItem& file, int& errorNumber) {
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(kPDFPageWidth, kPDFPageHeight, 0, 0, 0, 0);
  document->AppendPage(page);
  auto image = std::make_shared<PDFPictureImage>(nullptr, 0.0, 0.0, 0.0, 0.0);
  image->Image = pic;
  image->Left(kImageOffset);
  image->Top(kImageOffset);
  image->DisplayWidth(static_cast<double>(pic->Width()));
  image->DisplayHeight(static_cast<double>(pic->Height()));
  image->ImageFormat(kJPEGFormat);
  page->Append(image);
  return document->SavePDF(file, errorNumber);
}
