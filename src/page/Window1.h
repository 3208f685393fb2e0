#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/core/WorkerPool.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/DragItem.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"
#include "page/PageState.h"
#include "page/PicturePlaces.h"
#include "page/PictureThreads.h"

class PageOutput;
class PageRenderer;
class PictureLoader;
class StoreEditing;
class ToolbarButtons;

// The main window: the toolbar strip, the page canvas and the page state that every other
// window reads and writes. There is one, reached through instance().
//
// The page state's properties are the window's own, all public: the editing windows read
// and write them. The helpers that do the window's work are each handed the part they read
// and write.
class Window1 : public fw::Window, public PageState, public PicturePlaces {
public:
  Window1();
  ~Window1() override;

  // The open main window, built (and shown) when there is none.
  static Window1& instance();

  // Where a drag of the window started, in window coordinates.
  int32_t schiebX = 0;
  int32_t schiebY = 0;

  // The controls.
  fw::Canvas& blatt() const { return *mBlatt; }
  fw::Canvas& drucken() const { return *mDrucken; }
  fw::Canvas& aus() const { return *mAus; }
  fw::Canvas& loeschen() const { return *mLoeschen; }
  fw::Timer& Timer1() const { return *mTimer1; }
  fw::Timer& Timer2() const { return *mTimer2; }
  fw::Canvas& hilfe() const { return *mHilfe; }
  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::Canvas& Canvas2() const { return *mCanvas2; }
  fw::Canvas& sichern() const { return *mSichern; }
  fw::Timer& Timer3() const { return *mTimer3; }
  fw::Canvas& Canvas3() const { return *mCanvas3; }

  // The editing windows sit above the page and cannot be named here. A release on a
  // picture reaches them through this one hook: given fbild as just read from the store, it
  // fits it, hands it to the editing windows and places and shows the tool window, and
  // answers whether the tool window is shown. app/ installs it at start-up (tests install
  // it as they need); without it a click opens nothing.
  using ToolWindowOpener = std::function<bool(Window1&)>;
  static void SetToolWindowOpener(ToolWindowOpener opener);

  // The first display, one second after the opening and after "New".
  void Timer1_Action(fw::Timer& timer);
  // The page canvas repaints its backdrop alone.
  void blatt_Paint(fw::Canvas& c, fw::Graphics& g);
  // Pointing at the page frames the cell under the mouse; a click on a picture opens the
  // tool window for it.
  void blatt_MouseMove(fw::Canvas& c, int32_t x, int32_t y);
  void blatt_MouseExit(fw::Canvas& c);
  bool blatt_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void blatt_MouseUp(fw::Canvas& c, int32_t x, int32_t y);

  // The toolbar's buttons.
  void drucken_MouseExit(fw::Canvas& c);
  bool drucken_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void drucken_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void drucken_MouseEnter(fw::Canvas& c);
  void drucken_Paint(fw::Canvas& c, fw::Graphics& g);
  void aus_MouseEnter(fw::Canvas& c);
  void aus_MouseExit(fw::Canvas& c);
  bool aus_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void aus_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  bool loeschen_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void loeschen_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void loeschen_MouseEnter(fw::Canvas& c);
  void loeschen_MouseExit(fw::Canvas& c);
  void hilfe_MouseExit(fw::Canvas& c);
  bool hilfe_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void hilfe_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void hilfe_MouseEnter(fw::Canvas& c);
  void hilfe_Paint(fw::Canvas& c, fw::Graphics& g);
  void Canvas2_MouseEnter(fw::Canvas& c);
  void Canvas2_MouseExit(fw::Canvas& c);
  bool Canvas2_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void Canvas2_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  bool sichern_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void sichern_MouseEnter(fw::Canvas& c);
  void sichern_MouseExit(fw::Canvas& c);
  void sichern_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void sichern_Paint(fw::Canvas& c, fw::Graphics& g);
  // Quits, half a second after the close button.
  void Timer3_Action(fw::Timer& timer);

  // The window's own events.
  void Event_Open() override;
  void Event_MouseDrag(int32_t x, int32_t y) override;
  bool Event_MouseDown(int32_t x, int32_t y) override;
  void Event_Close() override;
  void Event_Paint(fw::Graphics& g) override;
  void Event_Activate() override;
  void Event_DropObject(fw::DragItem& obj, int32_t action) override;

  // Loading dropped pictures.
  void laden();
  void bar(int32_t total, int32_t i);
  // Whether a dropped folder is being loaded, and asking that load to stop before its
  // next entry ("New" and the close button do, before they discard the store).
  bool Loading() const;
  void StopLoading();

  // The grid and the page.
  void rechnen();
  void zeigen();
  void loschzeig();
  // How many pictures the page showed at its last rendering, from picture 1 on; 0 while it
  // shows the title. Pointing and clicking act on these: a load stores pictures ahead of
  // the page, which shows them only once it is rendered again.
  int32_t PicturesShown() const { return placed; }
  void PicturesShown(int32_t count) { placed = count; }

  // Deleting and turning store pictures (store file numbers, counted from 0). Where the
  // store was lost meanwhile, that is said once and the page shows what the store now holds.
  void loesch(int32_t n);
  void drehen_R(int32_t n);
  void drehen_L(int32_t n);

  // The output picture, printing and saving as PDF.
  void vorpdf();
  void ausdruck();
  void alsPdf(const std::shared_ptr<fw::Picture>& pic);

  // The picture threads (see PictureThreads): as many as
  // fw::WorkerPool::ConfiguredWorkers() unless UseWorkers chose another number (measuring
  // and testing with fewer than the machine's cores).
  const std::shared_ptr<fw::WorkerPool>& Workers() const { return mThreads.Pool(); }
  void UseWorkers(int32_t count);
  int32_t PicturesAhead() const;

  // The picture store, as the start opens it: the one time a folder that stands at its place
  // already is taken (the last run's pictures).
  void neuerOrdner();
  // Whether the store's folder cannot be used, so that no picture can be kept.
  bool StoreUnusable() const { return !ff && unusableStore.has_value(); }
  // Answers whether the picture reached the store.
  bool sichernO(const std::shared_ptr<fw::Picture>& p, int32_t n);
  std::shared_ptr<fw::Picture> skalieren(const std::shared_ptr<fw::Picture>& p, int32_t w,
                                         int32_t h);
  std::shared_ptr<fw::Picture> skalierenO(const std::shared_ptr<fw::Picture>& p, int32_t w,
                                          int32_t h);
  void ordner_weg();
  std::shared_ptr<fw::Picture> bild_holen();
  void bild_sichern(const std::shared_ptr<fw::Picture>& p);

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

private:
  // The helpers that do the window's work, made once with the controls they draw on.
  void createHelpers();
  // The store files' pictures that helpers decoded meanwhile: kept in the store's format,
  // and shown.
  void storeDecoded();
  // Tells the user that the store's folder cannot be used, and names it.
  void sayStoreUnusable();
  // After an edit of the store, and before anything that counts or reads it for the page:
  // where its folder was lost (removed, or something else in its place), the store starts
  // anew, the loss is said and the page shows what the store now holds. Answers whether it
  // was lost.
  bool startAnewIfLost();
  // The page sized and drawn from what the store holds, once its loss, if any, was said.
  void showStore();

  PictureThreads mThreads;
  std::unique_ptr<PageOutput> mOutput;
  std::unique_ptr<PictureLoader> mLoader;
  std::unique_ptr<ToolbarButtons> mToolbar;
  std::unique_ptr<PageRenderer> mRenderer;
  std::unique_ptr<StoreEditing> mEditing;
  fw::Canvas* mBlatt = nullptr;
  fw::Canvas* mDrucken = nullptr;
  fw::Canvas* mAus = nullptr;
  fw::Canvas* mLoeschen = nullptr;
  fw::Timer* mTimer1 = nullptr;
  fw::Timer* mTimer2 = nullptr;
  fw::Canvas* mHilfe = nullptr;
  fw::Canvas* mCanvas1 = nullptr;
  fw::Canvas* mCanvas2 = nullptr;
  fw::Canvas* mSichern = nullptr;
  fw::Timer* mTimer3 = nullptr;
  fw::Canvas* mCanvas3 = nullptr;
};
