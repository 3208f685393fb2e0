#include "page/PagePointing.h"

#include <algorithm>

#include "framework/core/Conv.h"
#include "framework/media/Graphics.h"
#include "page/PictureStore.h"

namespace {

const fw::Color kInnerFrame = fw::Color::RGB(0x00, 0x44, 0xFF);
const fw::Color kOuterFrame = fw::Color::RGB(0x19, 0xFF, 0xFF);
constexpr int32_t kFramePenWidth = 2;
// A cell this high or higher is the one cell of a single-picture page: it gets no frame.
constexpr int32_t kTallestFramedCell = 559;

// Whether the store folder has any entry. Its first picture's file answers that with one
// look-up; only without it is the folder listed, which on a full store costs more than the
// whole redraw of the frame.
bool storeHasEntries(const fw::FolderItem& store) {
  auto first = store.Child(PictureStore::FileName(0));
  return (first && first->Exists()) || store.HasEntries();
}

}  // namespace

void PagePointing::Move(int32_t x, int32_t y) {
  PageState& w = mPage;
  // The region is bounded by the page's width and height, not its right and bottom edges,
  // so the page's last 20 pixels to the right and at the bottom do not react.
  if (!(w.randx < x && x < w.randw && w.randy < y && y < w.randh)) return;
  // The title page has no cells to frame, also while a load is filling the store.
  if (mPicturesShown == 0) return;
  if (!w.ff || !storeHasEntries(*w.ff)) return;
  if (w.ww <= 0 || w.hh <= 0) return;
  const int32_t column = fw::conv(static_cast<double>(x - w.randx) / w.ww + 1.0);
  const int32_t row = fw::conv(static_cast<double>(y - w.randy) / w.hh + 1.0);
  // With one picture every move counts, so a second click on it opens the tool window again.
  if (column == w.mx && row == w.my && w.z != 1) return;

  w.q = 0;
  w.mx = column;
  w.my = row;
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

bool PagePointing::Press() {
  PageState& w = mPage;
  // The press acts on the cell last framed, wherever it lands; before any framing that is
  // cell 0, which no store file has.
  const int32_t cell = (w.my - 1) * w.aw + w.mx;
  w.wo = fw::conv(std::max(static_cast<double>(cell), 0.0));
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
