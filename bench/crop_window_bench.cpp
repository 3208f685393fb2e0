#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "bench/support/PhotoLikePictures.h"
#include "editing/fenster5.h"
#include "framework/core/FolderItem.h"
#include "framework/gui/FileType.h"
#include "framework/media/Picture.h"
#include "gui_support/FakeDesktop.h"
#include "page/Window1.h"
#include "support/TemporaryDirectory.h"

// The crop window on a 500 x 500 store picture (a 350 x 350 preview). One drag step of a
// handle (the rectangle moved, the view redrawn straight onto the canvas and the canvas
// repainted on screen) is measured beside one plain draw of the preview onto the canvas
// and its repaint; the commit (the store picture read, cropped and written, the page
// rendered, the window closed) beside one store read and one store write of the picture.
namespace {

class CropScene {
public:
  CropScene() : mDesktop(mRoot.Path()) {
    mDesktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
    mDesktop->tickStep = 200;
    auto all = std::make_shared<fw::FileType>();
    all->Name = "All";
    fw::FileType::Register(all);
    mPhoto = benchsupport::StorePhoto(1);
    Window1& main = Window1::instance();
    restoreStore();
    main.wo = 1;
    main.z = 1;
    main.rechnen();
    mPreview = main.skalieren(mPhoto, 350, 350);
  }
  ~CropScene() {
    fw::Window::CloseAll();
    fw::FileType::UnregisterAll();
  }
  CropScene(const CropScene&) = delete;
  CropScene& operator=(const CropScene&) = delete;

  fw::FolderItem StoreFile() const {
    return fw::FolderItem(mDesktop->temporaryFolder / "Tempo" / "Bild0");
  }
  bool restoreStore() const { return mPhoto->SaveAsPicture(StoreFile()); }

  // The crop window as the tool window leaves it, shown and settled.
  fenster5& Open() const {
    fenster5& crop = fenster5::instance();
    auto dark = fw::NewPicture(mPreview->Width(), mPreview->Height(), 32);
    dark->Image().fill(0xff282828);
    crop.bild = dark;
    auto plain = fw::NewPicture(mPreview->Width(), mPreview->Height(), 32);
    plain->Graphics().DrawPicture(mPreview.get(), 0, 0);
    crop.bild1 = plain;
    crop.Canvas1().Height(mPreview->Height());
    crop.Height(mPreview->Height() + CropGeometry::kCanvasTop);
    crop.Show();
    QCoreApplication::processEvents();
    QTest::mouseMove(crop.Widget()->windowHandle(), QPoint(20, 30));
    QCoreApplication::processEvents();
    return crop;
  }

private:
  testsupport::TemporaryDirectory mRoot;
  testsupport::FakeDesktopScope mDesktop;
  std::shared_ptr<fw::Picture> mPhoto;
  std::shared_ptr<fw::Picture> mPreview;
};

CropScene* gScene = nullptr;

// A drag event as Qt hands it to the handle holding the press.
void dragTo(fw::Canvas& handle, fenster5& window, QPoint onWindow) {
  QWidget* widget = handle.Widget();
  const QPointF local = widget->mapFrom(window.Widget(), QPointF(onWindow));
  QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void BM_HandleDragStep(benchmark::State& state) {
  fenster5& window = gScene->Open();
  fw::Canvas& handle = window.ve();
  const QPoint centre(handle.Left() + 12, handle.Top() + 12);
  QWindow* screen = window.Widget()->windowHandle();
  QTest::mousePress(screen, Qt::LeftButton, {}, centre);
  int step = 0;
  for (auto _ : state) {
    // Every step one pixel further, so every step moves the rectangle and redraws.
    dragTo(handle, window, centre + QPoint(step & 1, 0));
    window.Canvas1().Widget()->repaint();
    ++step;
  }
  QTest::mouseRelease(screen, Qt::LeftButton, {}, centre + QPoint((step - 1) & 1, 0));
  fw::Window::CloseAll();
  Window1::instance();
}

void BM_PlainPreviewDraw(benchmark::State& state) {
  fenster5& window = gScene->Open();
  for (auto _ : state) {
    window.Canvas1().Graphics().DrawPicture(window.bild.get(), 0, 0);
    window.Canvas1().Widget()->repaint();
  }
  fw::Window::CloseAll();
  Window1::instance();
}

void BM_CommitOn500x500(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!gScene->restoreStore()) state.SkipWithError("the store picture was not written");
    fenster5& window = gScene->Open();
    state.ResumeTiming();
    window.Event_MouseExit();
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  auto saved = fw::Picture::Open(gScene->StoreFile());
  if (!saved || saved->Width() != 250 || saved->Height() != 250)
    state.SkipWithError("the commit did not save the centred half");
}

void BM_StoreReadAndWrite(benchmark::State& state) {
  gScene->restoreStore();
  const fw::FolderItem store = gScene->StoreFile();
  for (auto _ : state) {
    auto picture = fw::Picture::Open(store);
    if (!picture || !picture->SaveAsPicture(store)) state.SkipWithError("the store failed");
  }
}

BENCHMARK(BM_HandleDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainPreviewDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CommitOn500x500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreReadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CropScene scene;
  gScene = &scene;
  benchmark::RunSpecifiedBenchmarks();
  gScene = nullptr;
  benchmark::Shutdown();
  return 0;
}
