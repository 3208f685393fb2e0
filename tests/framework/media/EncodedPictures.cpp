/*
 * Encodes pictures through Qt's image writers into an in-memory buffer, writes byte strings to
 * files, and builds a varied test picture.
 */
#include "framework/media/EncodedPictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <fstream>

namespace encodedpictures {

std::string Encoded(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << format;
  // Bytes are copied out as written, so a failed write yields a short or empty string after the
  // failed expectation.
  return bytes.toStdString();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

QImage Patterned(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF, 64 + (x & 0x7F)));
  return image.convertToFormat(format);
}

}  // namespace encodedpictures
