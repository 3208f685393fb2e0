#include "page/PagePointing.h"

#include "framework/core/Conv.h"
#include "framework/media/Graphics.h"
#include "page/PictureStore.h"

namespace {

const fw::Color kInnerFrame = fw::Color::RGB(0x00, 0x44, 0xFF);
const fw::Color kOuterFrame = fw::Color::RGB(0x19, 0xFF, 0xFF);
constexpr int32_t kFramePenWidth = 2;
// A cell this high or higher is the one cell of a single-picture page: it gets no frame.
constexpr int32_t kTallestFramedCell = 559;

}  // namespace

std::optional<PagePointing::Cell> PagePointing::cellAt(int32_t x, int32_t y) const {
  const PageState& w = mPage;
  // The whole page, up to its right and bottom edges.
  if (!(w.randx < x && x < w.randx + w.randw && w.randy < y && y < w.randy + w.randh))
    return std::nullopt;
  if (w.ww <= 0 || w.hh <= 0) return std::nullopt;
  const Cell cell{fw::conv(static_cast<double>(x - w.randx) / w.ww + 1.0),
                  fw::conv(static_cast<double>(y - w.randy) / w.hh + 1.0)};
  // Cells are whole pixels, so the grid may end a few pixels short of the page's right and
  // bottom edges: no cell lies there.
  if (cell.column > w.aw || cell.row > w.ah) return std::nullopt;
  return cell;
}

bool PagePointing::mayFrame() const {
  // The title page has no cells to frame, also while a load is filling the store.
  return mPicturesShown > 0 && PictureStore::HasEntries(mPage.ff.get());
}

void PagePointing::Move(int32_t x, int32_t y) {
  const auto cell = cellAt(x, y);
  if (!cell || !mayFrame()) return;
  PageState& w = mPage;
  // With one picture every move counts, so a second click on it opens the tool window again.
  if (cell->column == w.mx && cell->row == w.my && w.z != 1) return;
  frame(*cell);
}

void PagePointing::frame(Cell cell) {
  PageState& w = mPage;
  w.q = 0;
  w.mx = cell.column;
  w.my = cell.row;
  w.ma = (w.mx - 1) * w.ww + w.randx;
  w.mb = (w.my - 1) * w.hh + w.randy;
  drawFrame();
}

// Straight onto the canvas: the page and canvas pictures stay without a frame.
void PagePointing::drawFrame() {
  PageState& w = mPage;
  auto canvas = mBlatt.Graphics();
  canvas.DrawPicture(w.blatt1.get(), 0, 0);
  canvas.ForeColor(kInnerFrame);
  canvas.PenWidth(kFramePenWidth);
  if (w.hh >= kTallestFramedCell) return;
  canvas.DrawRect(w.ma + 1, w.mb + 1, w.ww - 2, w.hh - 2);
  canvas.ForeColor(kOuterFrame);
  canvas.DrawRect(w.ma - 1, w.mb - 1, w.ww + 2, w.hh + 2);
}

void PagePointing::Leave() { mPage.q = 0; }

bool PagePointing::Press(int32_t x, int32_t y) {
  PageState& w = mPage;
  // Only the cell under the press: where no cell lies, nothing is picked.
  const auto cell = cellAt(x, y);
  if (!cell || !mayFrame()) return false;
  // A press on a cell that no move framed first (the pointer came back onto the page
  // without one) frames it now: the tool window is placed by the cell pressed.
  if (cell->column != w.mx || cell->row != w.my) frame(*cell);
  w.wo = (w.my - 1) * w.aw + w.mx;
  // Only a picture the page shows: a load may have stored more (or the first ones) that
  // the page does not show yet.
  return w.wo <= w.z && w.wo <= mPicturesShown && w.ma > 0 && w.z > 0;
}

void PagePointing::Release(const std::function<bool()>& openToolWindow) {
  PageState& w = mPage;
  if (w.q != 0) return;
  w.fbild = PictureStore::LoadWithRetry(w.ff.get(), w.wo - 1);
  if (!w.fbild) return;
  if (!openToolWindow()) return;
  w.q = 1;
}
