#include "page/PageRenderer.h"

#include <algorithm>
#include <vector>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/Conv.h"
#include "framework/core/OrderedWork.h"
#include "framework/media/Graphics.h"
#include "page/PageGrid.h"
#include "page/PictureStore.h"
#include "page/PictureThreads.h"
#include "page/ToolbarButtons.h"
#include "pictures/ProjectPictures.h"

namespace {

const fw::Color kOutline = fw::Color::RGB(200, 200, 200);
const fw::Color kCaption = fw::Color::RGB(0, 0, 0);
const fw::Color kPaper = fw::Color::RGB(255, 255, 255);

constexpr int32_t kCanvasWidth = 420;
constexpr int32_t kCanvasHeight = 600;
constexpr int32_t kCaptionTextSize = 9;
// A picture keeps one pixel free on every side of its cell, so the outline stays visible.
constexpr int32_t kFitMargin = 2;
// A caption takes 12 more pixels off the height a picture may fill.
constexpr int32_t kFitMarginCaptioned = 14;
// A captioned picture this close to its cell's top and bottom moves up by kCaptionLift,
// which frees the bottom of the cell for the caption.
constexpr int32_t kCaptionLiftBelow = 14;
constexpr int32_t kCaptionLift = 7;
// The caption's start and baseline, from the cell's left and bottom edges.
constexpr int32_t kCaptionInset = 3;
constexpr int32_t kFliegeX = 100;
constexpr int32_t kFliegeY = 350;

}  // namespace

int32_t PageRenderer::Render() {
  mPage.blattB = fw::NewPicture(mPage.randw, mPage.randh, 32);
  mPage.blatt1 = fw::NewPicture(kCanvasWidth, kCanvasHeight, 32);
  mPage.ww = PageGrid::CellSide(mPage.randw, mPage.aw);
  mPage.hh = PageGrid::CellSide(mPage.randh, mPage.ah);
  if (mPage.blattB) {
    auto page = mPage.blattB->Graphics();
    drawCells(page);
  }
  // A grid without cells is the title page's. The store may fill under it (a load's first
  // pictures, stored before a grid is chosen for them), and a page of no cells would show
  // a blank sheet: the title stays until the grid is chosen.
  const bool hasCells = mPage.aw > 0 && mPage.ah > 0;
  if (hasCells && PictureStore::HasEntries(mPage.ff.get())) {
    showPage();
    return picturesDrawn();
  }
  showTitlePage();
  return 0;
}

void PageRenderer::drawCells(fw::Graphics& page) {
  // Read and fitted on the workers, ahead of the cells that draw them in order. A store
  // picture is quick to fit, so the render serves no events in its middle: a picture the
  // workers have not started yet (busy with a load's large pictures) it fits itself.
  fw::OrderedWork<std::shared_ptr<fw::Picture>> fitted(
      mThreads.Pool(), picturesDrawn(), mThreads.Ahead(), fitTask());
  // The pictures are counted across the whole page; a row ends at the first cell past
  // the last picture, so that cell and the first cell of every later row keep their
  // outline.
  int32_t picture = 0;
  for (int32_t row = 0; row < mPage.ah; ++row) {
    for (int32_t column = 0; column < mPage.aw; ++column) {
      page.ForeColor(kOutline);
      page.DrawRect(column * mPage.ww, row * mPage.hh, mPage.ww, mPage.hh);
      ++picture;
      if (picture > mPage.z) break;
      drawPicture(page, picture, column, row, fitted.Next());
      fw::YieldToBackgroundTasks();
    }
    fw::YieldToBackgroundTasks();
  }
}

int32_t PageRenderer::picturesDrawn() const {
  // Pictures 1 to z, as far as the grid has cells for them and the page state has room to
  // keep their places.
  const int64_t cells = int64_t{std::max(mPage.aw, 0)} * std::max(mPage.ah, 0);
  const int64_t room = static_cast<int64_t>(std::min(mPage.t.size(), mDrawn.x.size())) - 1;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min({int64_t{mPage.z}, cells, room})));
}

fw::OrderedWork<std::shared_ptr<fw::Picture>>::Task PageRenderer::fitTask() const {
  // The boxes are taken now: the workers read no page state.
  std::vector<int32_t> boxHeights;
  for (int32_t picture = 1; picture <= picturesDrawn(); ++picture) {
    const bool captioned = !mPage.t[static_cast<size_t>(picture)].empty();
    boxHeights.push_back(mPage.hh - (captioned ? kFitMarginCaptioned : kFitMargin));
  }
  // skalieren of the store file: the store's fit, which Window1 hands on unchanged.
  return [folder = mPage.ff, boxWidth = mPage.ww - kFitMargin,
          boxHeights = std::move(boxHeights)](int32_t index) {
    auto stored = PictureStore::Load(folder.get(), index);
    return PictureStore::Fit(stored, boxWidth, boxHeights[static_cast<size_t>(index)]);
  };
}

void PageRenderer::drawPicture(fw::Graphics& page, int32_t picture, int32_t column, int32_t row,
                               const std::shared_ptr<fw::Picture>& fitted) {
  const auto index = static_cast<size_t>(picture);
  // The page state has room for the most pictures a page can hold; a count beyond that
  // has no arrays to keep its places in.
  if (index >= mPage.t.size() || index >= mDrawn.x.size()) return;
  // A store file that did not open, or a cell too small to fit into, leaves the outline.
  if (!fitted) return;
  const std::string& caption = mPage.t[index];
  const int32_t width = fitted->Width();
  const int32_t height = fitted->Height();
  const int32_t dx = fw::conv(static_cast<double>(mPage.ww - width) / 2.0);
  const int32_t dy = fw::conv(static_cast<double>(mPage.hh - height) / 2.0);
  mDrawn.x[index] = column * mPage.ww + dx;
  mDrawn.y[index] = row * mPage.hh + dy;
  const bool lifted = !caption.empty() && dy < kCaptionLiftBelow;
  page.DrawPicture(fitted.get(), mDrawn.x[index], mDrawn.y[index] - (lifted ? kCaptionLift : 0));
  mDrawn.w[index] = width;
  mDrawn.h[index] = height;

  page.ForeColor(kCaption);
  page.TextSize(kCaptionTextSize);
  const int32_t captionX = column * mPage.ww + kCaptionInset;
  const int32_t baseline = (row + 1) * mPage.hh - kCaptionInset;
  page.DrawString(caption, captionX, baseline);
  mDrawn.tx[index] = captionX;
  mDrawn.ty[index] = baseline;
}

void PageRenderer::showPage() {
  mToolbar.ShowForPage();

  fw::Canvas& blatt = mBlatt;
  if (mPage.blatt1) {
    auto canvasPicture = mPage.blatt1->Graphics();
    canvasPicture.ForeColor(kPaper);
    canvasPicture.FillRect(0, 0, blatt.Width(), blatt.Height());
    canvasPicture.DrawPicture(mPage.blattB.get(), mPage.randx, mPage.randy);
  }
  blatt.Backdrop(mPage.blatt1);
  // The canvas shows the new page at once, before its next repaint.
  auto onCanvas = blatt.Graphics();
  onCanvas.ForeColor(kPaper);
  onCanvas.FillRect(0, 0, blatt.Width(), blatt.Height());
  onCanvas.DrawPicture(mPage.blattB.get(), mPage.randx, mPage.randy);

  mToolbar.DrawNewButton();
}

void PageRenderer::showTitlePage() {
  fw::Canvas& blatt = mBlatt;
  auto title = ProjectPictures::titelbild();
  auto onCanvas = blatt.Graphics();
  onCanvas.DrawPicture(title.get(), 0, 0);
  blatt.Backdrop(title);
  onCanvas.DrawPicture(ProjectPictures::Fliege().get(), kFliegeX, kFliegeY);

  mToolbar.ShowForTitle();
}
