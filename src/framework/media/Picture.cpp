#include "framework/media/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <algorithm>
#include <string>
#include <string_view>

#include "framework/core/BinaryStream.h"
#include "framework/core/Conv.h"
#include "framework/core/FileReplacement.h"
#include "framework/media/PPMReader.h"

namespace fw {

namespace {

// Larger files are not read into memory as a picture.
constexpr int64_t kLargestPictureFile = int64_t{1} << 30;
// Qt's default of 256 MB of pixels refuses photos of today's larger cameras (100 MP and up).
constexpr int kLargestDecodedPictureMegabytes = 2048;

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kTemporary = 0x01;

uint8_t byteAt(std::string_view bytes, size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

bool isJPEG(std::string_view bytes) {
  return bytes.size() >= 2 && byteAt(bytes, 0) == kMarkerStart && byteAt(bytes, 1) == kStartOfImage;
}

// libjpeg decodes a file that is cut short without complaint, filling the missing part
// with grey. A complete file has its end-of-image marker after the first scan: the segments
// before the scan are skipped by their lengths (so the marker of an embedded thumbnail
// does not count), and inside the scan data 0xFF is always followed by 0x00 or a restart
// marker, so the first other marker there ends the scan.
bool jpegIsComplete(std::string_view bytes) {
  size_t offset = 2;
  for (;;) {
    while (offset < bytes.size() && byteAt(bytes, offset) == kMarkerStart) ++offset;  // fill bytes
    if (offset >= bytes.size() || offset < 1 || byteAt(bytes, offset - 1) != kMarkerStart)
      return false;
    uint8_t marker = byteAt(bytes, offset);
    ++offset;
    if (marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart)) continue;
    if (offset + 2 > bytes.size()) return false;
    size_t length = size_t{byteAt(bytes, offset)} << 8 | byteAt(bytes, offset + 1);
    if (length < 2 || offset + length > bytes.size()) return false;
    offset += length;
    if (marker == kStartOfScan) break;
  }
  // Progressive files hold several scans; the image ends with the end-of-image marker.
  for (; offset + 1 < bytes.size(); ++offset) {
    if (byteAt(bytes, offset) == kMarkerStart && byteAt(bytes, offset + 1) == kEndOfImage)
      return true;
  }
  return false;
}

uint8_t overWhite(int channel, int alpha) {
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

QImage opaque(QImage image) {
  if (image.isNull()) return QImage();
  if (!image.hasAlphaChannel()) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      int alpha = qAlpha(line[x]);
      line[x] = qRgb(overWhite(qRed(line[x]), alpha), overWhite(qGreen(line[x]), alpha),
                     overWhite(qBlue(line[x]), alpha));
    }
  }
  return image;
}

// The whole content of a regular file that is not empty and not too large to read in.
bool readWholeFile(const FolderItem& file, std::string& bytes) {
  auto stream = file.OpenAsBinaryFile(false);
  if (!stream) return false;
  int64_t length = stream->Length();
  if (length <= 0 || length > kLargestPictureFile) return false;
  bytes = stream->Read(length);
  stream->Close();
  return true;
}

std::shared_ptr<Picture> decodeWhole(const std::string& bytes) {
  // The store's own files are read without Qt's plug-in lookup and line-by-line decoding.
  QImage stored;
  switch (PPMReader(int64_t{kLargestDecodedPictureMegabytes} << 20).Read(bytes, stored)) {
    case PPMReader::Result::Read: return std::make_shared<Picture>(std::move(stored));
    case PPMReader::Result::Broken: return nullptr;
    case PPMReader::Result::NotMine: break;
  }

  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kLargestDecodedPictureMegabytes);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(image));
}

// The size a picture of `size` takes when fitted into width x height without enlarging,
// by the same arithmetic as the picture store's fit (double scale, sides truncated, at
// least 1 pixel), so that the store's own shrink of the result changes nothing.
QSize fittedSize(const QSize& size, int32_t width, int32_t height) {
  const double scale = std::min(static_cast<double>(width) / static_cast<double>(size.width()),
                                static_cast<double>(height) / static_cast<double>(size.height()));
  if (scale >= 1.0) return size;
  return QSize(std::max(1, conv(static_cast<double>(size.width()) * scale)),
               std::max(1, conv(static_cast<double>(size.height()) * scale)));
}

}  // namespace

Picture::Picture(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  mImage = QImage(width, height, QImage::Format_RGB32);
  if (!mImage.isNull()) mImage.fill(qRgb(255, 255, 255));
}

Picture::Picture(QImage image) : mImage(opaque(std::move(image))) {}

fw::Graphics Picture::Graphics() { return fw::Graphics(mImage); }

QImage Picture::DrawnImage() const {
  if (mTransparent != kWhiteTransparent || mImage.isNull()) return mImage;
  QImage drawn = mImage.convertToFormat(QImage::Format_ARGB32);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < drawn.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(drawn.scanLine(y));
    for (int x = 0; x < drawn.width(); ++x)
      if ((line[x] | 0xff000000u) == white) line[x] = qRgba(0, 0, 0, 0);
  }
  return drawn;
}

std::string Picture::RGBSamples() const {
  // Rows of 32-bit pixels are read directly; any other layout is converted once first.
  const bool direct = mImage.format() == QImage::Format_RGB32 || mImage.format() == QImage::Format_ARGB32;
  const QImage source = direct ? mImage : mImage.convertToFormat(QImage::Format_RGB32);
  const int width = source.width();
  const int height = source.height();
  std::string samples(static_cast<size_t>(int64_t{width} * int64_t{height} * 3), '\0');
  char* out = samples.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = row[x];
      *out++ = static_cast<char>(qRed(pixel));
      *out++ = static_cast<char>(qGreen(pixel));
      *out++ = static_cast<char>(qBlue(pixel));
    }
  }
  return samples;
}

bool Picture::SaveAsJPEG(const FolderItem& file) const {
  // JPEG has no way to store a picture without pixels.
  if (mImage.isNull()) return false;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kDefaultJPEGQuality);
  if (!writer.write(mImage)) return false;

  auto replacement = FileReplacement::Begin(file);
  if (!replacement) return false;
  replacement->Stream().Write(
      std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
  return replacement->Commit();
}

bool Picture::SaveAsPicture(const FolderItem& file, int32_t format) const {
  // A store file always holds pixels; a picture without any has nothing to store.
  if (format != kStoreFormat || mImage.isNull()) return false;
  auto replacement = FileReplacement::Begin(file);
  if (!replacement) return false;
  // Binary PPM: a short text header, then the raw samples, which is quick to write and read.
  replacement->Stream().Write("P6\n" + std::to_string(Width()) + " " + std::to_string(Height()) +
                              "\n255\n");
  replacement->Stream().Write(RGBSamples());
  return replacement->Commit();
}

std::shared_ptr<Picture> Picture::Open(const FolderItem& file) {
  std::string bytes;
  if (!readWholeFile(file, bytes)) return nullptr;
  if (isJPEG(bytes) && !jpegIsComplete(bytes)) return nullptr;
  return decodeWhole(bytes);
}

std::shared_ptr<Picture> Picture::OpenToFit(const FolderItem& file, int32_t width,
                                            int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::string bytes;
  if (!readWholeFile(file, bytes)) return nullptr;
  if (!isJPEG(bytes)) return decodeWhole(bytes);
  if (!jpegIsComplete(bytes)) return nullptr;

  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  // The header's claim is checked before libjpeg sets up anything for it.
  const QSize declared = reader.size();
  if (!declared.isValid() || int64_t{declared.width()} * declared.height() > kLargestFitPixels)
    return nullptr;
  const QSize fit = fittedSize(declared, width, height);
  // Asked for the fitted size, Qt's JPEG reader has libjpeg decode at a half, a quarter or
  // an eighth that still covers it, and resamples only that small picture to the size.
  if (fit != declared) reader.setScaledSize(fit);
  reader.setAllocationLimit(kLargestDecodedPictureMegabytes);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(image));
}

std::shared_ptr<Picture> NewPicture(int32_t width, int32_t height, int32_t /*depth*/) {
  if (width <= 0 || height <= 0) return nullptr;
  auto picture = std::make_shared<Picture>(width, height);
  if (picture->Image().isNull()) return nullptr;
  return picture;
}

}  // namespace fw
