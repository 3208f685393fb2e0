#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <random>

#include "framework/media/SmoothScaler.h"

// The output's fit of a store picture (500 x 400) into a cell of a page of 2 x 2 and of
// 1 x 1, at four times the screen scale: the scaler's own enlargement on the calling thread,
// beside Qt's smooth scaling, which splits the picture over its thread pool.
namespace {

QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
  }
  return image;
}

void BM_SmoothScalerEnlarge(benchmark::State& state) {
  const QImage image = noise(500, 400);
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(fw::SmoothScaler::Scaled(image, size));
}
BENCHMARK(BM_SmoothScalerEnlarge)->Args({710, 568})->Args({1512, 1210})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtSmoothEnlarge(benchmark::State& state) {
  const QImage image = noise(500, 400);
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state)
    benchmark::DoNotOptimize(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
BENCHMARK(BM_QtSmoothEnlarge)->Args({710, 568})->Args({1512, 1210})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
