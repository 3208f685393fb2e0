#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <cstdint>

#include "bench/support/FullPage.h"
#include "editing/fenster2.h"
#include "editing/fenster3.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"
#include "page/Window1.h"

// Pointing and clicking on the fullest page (245 store pictures in the 13 x 19 grid, cells
// of 29 x 29). One hover step into another cell (the page picture drawn again on the canvas
// and the two frames over it) beside the plain draw of the page picture; one click on a
// picture up to the shown tool window (store read, three fits, window built and shown)
// beside the store read and fit alone.
namespace {

using benchsupport::FullPage;

// Made in main, inside the lifetime of Qt's application, which the windows need.
FullPage* gPage = nullptr;

void send(QEvent::Type type, int x, int y) {
  QWidget* page = gPage->MainWindow().blatt().Widget();
  const QPointF local(x, y);
  QMouseEvent event(type, local, page->mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(page, &event);
}

Window1& renderedPage(benchmark::State& state) {
  if (!gPage->Ready()) state.SkipWithError("the store was not written");
  Window1& window = gPage->MainWindow();
  if (!window.blatt1) window.zeigen();
  return window;
}

void BM_HoverStepToANewCell(benchmark::State& state) {
  Window1& window = renderedPage(state);
  // Two neighbouring cells, the pointer moving between them at every step.
  bool second = false;
  for (auto _ : state) {
    send(QEvent::MouseMove, second ? 60 : 30, 30);
    second = !second;
  }
  if (window.mx != (second ? 1 : 2) || window.my != 1)
    state.SkipWithError("the hover did not frame the cells");
}

void BM_DrawPagePicture(benchmark::State& state) {
  Window1& window = renderedPage(state);
  for (auto _ : state) {
    auto canvas = window.blatt().Graphics();
    canvas.DrawPicture(window.blatt1.get(), 0, 0);
  }
}

// As the mouse leaving the tool window closes it; the hidden caption window stays.
void closeToolWindow() {
  if (auto* tool = fw::Window::Open<fenster2>()) tool->Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Timed by hand from the press to the shown window: closing it again for the next click
// is not part of the click.
void BM_ClickToShownToolWindow(benchmark::State& state) {
  Window1& window = renderedPage(state);
  Window1::SetToolWindowOpener(&fenster2::OpenFor);
  send(QEvent::MouseMove, 200, 300);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    send(QEvent::MouseButtonPress, 200, 300);
    send(QEvent::MouseButtonRelease, 200, 300);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    fenster2* tool = fw::Window::Open<fenster2>();
    if (tool == nullptr || !tool->Widget()->isVisible() || window.q != 1) {
      state.SkipWithError("the click did not show the tool window");
      break;
    }
    closeToolWindow();
    window.q = 0;
  }
  closeToolWindow();
  if (auto* caption = fw::Window::Open<fenster3>()) caption->Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Window1::SetToolWindowOpener({});
}

void BM_StoreReadAndFit(benchmark::State& state) {
  Window1& window = renderedPage(state);
  window.wo = 130;
  for (auto _ : state) {
    auto preview = window.skalieren(window.bild_holen(), 350, 350);
    if (!preview) state.SkipWithError("the store picture did not read");
    benchmark::DoNotOptimize(preview);
  }
}

BENCHMARK(BM_HoverStepToANewCell)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawPagePicture)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ClickToShownToolWindow)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_StoreReadAndFit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FullPage page;
  gPage = &page;
  benchmark::RunSpecifiedBenchmarks();
  gPage = nullptr;
  benchmark::Shutdown();
  return 0;
}
