#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PhotoLikePictures.h"
#include "editing/ImagePlayEffectsLibrary.h"
#include "editing/fenster4.h"
#include "framework/gui/FileType.h"
#include "framework/gui/Window.h"
#include "framework/media/Picture.h"
#include "framework/media/RGBSurface.h"
#include "gui_support/FakeDesktop.h"
#include "page/Window1.h"
#include "support/TemporaryDirectory.h"

// The picture effects on the colour window's preview (350 x 350) and on a picture of the
// output page's size (1680 x 2376), each beside one plain pass that reads and writes every
// pixel of the same picture through its surface, which is the least a per-pixel effect
// does. Then one drag step of the colour window (the working copy drawn from the preview,
// the slider's effect, the copy drawn onto the preview canvas) beside the effect alone.
namespace {

namespace fx = ImagePlayEffectsLibrary;

using Effect = std::function<void(const std::shared_ptr<fw::Picture>&)>;

// The slider's far ends: the largest amounts the colour window passes.
constexpr int32_t kAmount = 44;
constexpr int32_t kHueAmount = -46;  // the third segment, with both tables

std::shared_ptr<fw::Picture> PhotoOf(int64_t width, int64_t height) {
  return benchsupport::CameraPhoto(7, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Each pixel read and written back unchanged, rows outer, as the effects walk them.
void PlainPass(const std::shared_ptr<fw::Picture>& picture) {
  const int32_t width = picture->Width();
  const int32_t height = picture->Height();
  fw::RGBSurface surface = picture->Surface();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) surface.Pixel(x, y, surface.Pixel(x, y));
}

// The same, straight along the image's rows without the surface's per-pixel checks: how
// much of a pass the surface's access itself takes.
void RowPass(const std::shared_ptr<fw::Picture>& picture) {
  QImage& image = picture->Image();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]));
  }
}

// The effects' costs do not depend on the pixels, so the same picture takes every pass.
void BM_OnePicture(benchmark::State& state, const Effect& effect) {
  auto picture = PhotoOf(state.range(0), state.range(1));
  if (!picture) state.SkipWithError("no picture");
  for (auto _ : state) {
    effect(picture);
    benchmark::ClobberMemory();
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(state.range(0) * state.range(1)) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The main window with its picture under edit, on the tests' fake desktop, and the colour
// window shown and activated over it as its opener leaves it.
class ColourWindowOnDesk {
public:
  ColourWindowOnDesk() : mDesktop(mRoot.Path()) {
    mDesktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
    auto all = std::make_shared<fw::FileType>();
    all->Name = "All";
    fw::FileType::Register(all);
    Window1& main = Window1::instance();
    main.fbild = PhotoOf(350, 350);
    fenster4& window = fenster4::instance();
    window.Height(100 + main.fbild->Height());
    window.bild = main.fbild;
    window.Show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.Widget(), &activate);
  }
  ~ColourWindowOnDesk() {
    fw::Window::CloseAll();
    fw::FileType::UnregisterAll();
  }
  ColourWindowOnDesk(const ColourWindowOnDesk&) = delete;
  ColourWindowOnDesk& operator=(const ColourWindowOnDesk&) = delete;

  // Puts the pointer where the knob's amount is +44 on a track starting at trackLeft.
  static void PointAtRightStop(int32_t trackLeft) {
    QWidget* surface = fenster4::instance().Widget();
    const QPointF at(trackLeft + 46 + kAmount + 10, 5);
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
  }

private:
  testsupport::TemporaryDirectory mRoot;
  testsupport::FakeDesktopScope mDesktop;
};

using Drag = void (fenster4::*)(fw::Canvas&, int32_t, int32_t);

void BM_DragStep(benchmark::State& state, fw::Canvas& (fenster4::*knob)() const, Drag drag,
                 int32_t trackLeft) {
  fenster4& window = fenster4::instance();
  ColourWindowOnDesk::PointAtRightStop(trackLeft);
  // Any x but the press x is a drag step.
  const int32_t pressX = 0;
  for (auto _ : state) {
    (window.*drag)((window.*knob)(), pressX + 5, 10);
    benchmark::ClobberMemory();
  }
  if ((window.*knob)().Left() != trackLeft + 90) state.SkipWithError("the knob is not at its stop");
}

void RegisterAll() {
  const std::vector<std::pair<std::string, Effect>> effects = {
      {"PlainPass", PlainPass},
      {"RowPass", RowPass},
      {"Brightness", [](const auto& p) { fx::Brightness(p, kAmount); }},
      {"Contrast", [](const auto& p) { fx::Contrast(p, kAmount, 0); }},
      {"Saturation", [](const auto& p) { fx::Saturation(p, kAmount); }},
      {"Greyscale", [](const auto& p) { fx::Greyscale(p); }},
      {"Hue", [](const auto& p) { fx::Hue(p, kHueAmount); }},
  };
  for (const auto& [name, effect] : effects) {
    benchmark::RegisterBenchmark(("BM_" + name).c_str(), BM_OnePicture, effect)
        ->Args({350, 350})
        ->Args({1680, 2376})
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  struct Slider {
    const char* name;
    fw::Canvas& (fenster4::*knob)() const;
    Drag drag;
    int32_t trackLeft;
  };
  const Slider sliders[] = {{"Brightness", &fenster4::led1, &fenster4::led1_MouseDrag, 36},
                            {"Contrast", &fenster4::led2, &fenster4::led2_MouseDrag, 36},
                            {"Saturation", &fenster4::led3, &fenster4::led3_MouseDrag, 187},
                            {"Hue", &fenster4::led4, &fenster4::led4_MouseDrag, 187}};
  for (const Slider& s : sliders) {
    benchmark::RegisterBenchmark((std::string("BM_DragStep_") + s.name).c_str(), BM_DragStep,
                                 s.knob, s.drag, s.trackLeft)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The colour window the drag steps run on, for the whole run.
  ColourWindowOnDesk desk;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
