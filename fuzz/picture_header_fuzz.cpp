// The header read against the decoder. For any input whose header is read as a picture of
// modest size, the decoder behind Qt's reader decodes it as the program's decode does
// (same reader, same format, turned upright), and where that succeeds its picture must be
// no larger than the size read from the header, and what the decode allocated at its peak
// (the decoder libraries' own allocations included, counted by the sanitizer's hooks) no
// more than the memory estimated for it. Any difference aborts: a file whose decoder
// makes more than was budgeted.
//
// Qt's own allocation limit is lifted here, so that it cannot hide such a file. The seeds
// hold one small file of each trick known to have led a header read astray: stray bytes
// before a JPEG's frame with a copy of another frame in a comment (YCbCr and CMYK), a TIFF
// naming its sides twice, a PBM whose comment ends in a carriage return, a GIF frame larger
// than its screen, a float TIFF, and a JPEG of many scans; besides, plain files of each
// format.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/media/AllocationPeak.h"
#include "framework/media/JPEGHeader.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"

namespace {

using fw::PictureHeader;

// Inputs estimated above this are not decoded: their decode is slow, and a header that
// claims much is checked by the budget anyway.
constexpr int64_t kLargestChecked = int64_t{64} << 20;
// What a decoder allocates whatever the picture's size: Qt's reader objects, libjpeg's
// and libtiff's tables, zlib's window.
constexpr int64_t kFixedStateBytes = int64_t{2} << 20;

// Each format's plug-in is loaded at its first decode and stays: loaded before the search,
// its allocations are not counted as an input's.
void loadPlugins() {
  QImage small(2, 2, QImage::Format_RGB32);
  small.fill(Qt::gray);
  for (const char* format : {"jpeg", "png", "bmp", "tiff", "webp", "ppm"}) {
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, format).write(small);
    out.close();
    out.open(QIODevice::ReadOnly);
    QImageReader(&out, format).read();
  }
  QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 29);
  QBuffer in(&gif);
  in.open(QIODevice::ReadOnly);
  QImageReader(&in, "gif").read();
}

bool within(QSize made, int64_t width, int64_t height) { return made.width() <= width && made.height() <= height; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QImageReader::setAllocationLimit(0);
  loadPlugins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto format = PictureHeader::Identify(bytes.substr(0, PictureHeader::kIdentifyBytes));
  if (format == PictureHeader::Format::None) return 0;
  const auto declared = PictureHeader::DeclaredSize(format, bytes);
  const auto estimate = PictureHeader::DecodeMemory(format, bytes);
  if (!declared || !estimate || *estimate > kLargestChecked) return 0;
  if (format == PictureHeader::Format::JPEG) {
    const auto header = fw::JPEGHeader::Read(bytes);
    if (!header) std::abort();  // a size was read, so libjpeg read the header
    if (fw::JPEGHeader::MostScans(bytes) > fw::Picture::kMostScanBlocks / (header->Blocks + fw::Picture::kScanOverheadBlocks))
      return 0;
  }

  QByteArray array = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&array);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, PictureHeader::ReaderFormat(format));
  reader.setAutoTransform(true);
  QImage image;
  allocationpeak::Start();
  const bool read = reader.read(&image);
  const int64_t peak = allocationpeak::Peak();
  if (!read || image.isNull()) return 0;
  if (!within(image.size(), declared->Width, declared->Height) &&
      !within(image.size(), declared->Height, declared->Width))
    std::abort();
  if (peak > *estimate + kFixedStateBytes) std::abort();
  return 0;
}
