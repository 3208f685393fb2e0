/*
 * Writes `distinct` seeded noise pictures and fills the folder with hard links to them in turn, so
 * the folder holds `count` large files while the disk holds only the few.
 */
#include "desktop/LargeFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <random>

namespace largefolder {
namespace {

QImage noise(int side, unsigned seed) {
  QImage image(side, side, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // RGB32 wants 0xff in the top byte, so only the low 24 random bits become colour.
    for (int x = 0; x < side; ++x) row[x] = static_cast<uint32_t>(random()) | 0xff000000u;
  }
  return image;
}

}  // namespace

void Write(const std::filesystem::path& files, const std::string& folder, int side, int count,
           int distinct) {
  for (int k = 0; k < distinct; ++k) {
    ASSERT_TRUE(noise(side, static_cast<unsigned>(k))
                    .save(QString::fromStdString((files / ("noise" + std::to_string(k) + ".png")).string())));
  }
  std::filesystem::create_directories(files / folder);
  for (int k = 1; k <= count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Bild%03d.png", k);
    // With distinct 3, Bild001 links noise1, Bild002 noise2 and Bild003 noise0. `distinct` must
    // not be zero, since it divides `k`.
    std::filesystem::create_hard_link(files / ("noise" + std::to_string(k % distinct) + ".png"),
                                      files / folder / name);
  }
}

}  // namespace largefolder
