#include "framework/media/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/BinaryStream.h"
#include "framework/core/Conv.h"
#include "framework/core/FileReplacement.h"
#include "framework/core/PictureMemory.h"
#include "framework/media/Color.h"
#include "framework/media/JPEGHeader.h"
#include "framework/media/PNGReducedReader.h"
#include "framework/media/PPMReader.h"
#include "framework/media/PictureHeader.h"

namespace fw {

namespace {

// Larger files are not read into memory as a picture.
constexpr int64_t kLargestPictureFile = int64_t{1} << 30;
constexpr int64_t kBytesPerDecodedPixel = 4;

// What the decodes in flight may take together. A quarter GiB lies well below the free
// memory of any desktop the program runs on, and holds one large picture (a 36 Mpx PNG is
// estimated at 288 MB and then decodes alone) or many photos read at their fit (a few MB
// each), so a folder of camera photos keeps every thread busy while one of large pictures
// is read one picture at a time, as a single thread would, whatever the core count.
constexpr int64_t kDecodeMemoryBudget = int64_t{256} << 20;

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
      const auto alpha = static_cast<uint32_t>(qAlpha(line[x]));
      line[x] = qRgb(OverWhite(static_cast<uint32_t>(qRed(line[x])), alpha),
                     OverWhite(static_cast<uint32_t>(qGreen(line[x])), alpha),
                     OverWhite(static_cast<uint32_t>(qBlue(line[x])), alpha));
    }
  }
  return image;
}

// The content of a regular file that is not empty, not too large to read in, and starts
// like a picture of a known format. What it is is told by its first bytes, so that a large
// file of anything else is not read whole.
bool readPictureFile(const FolderItem& file, std::string& bytes, PictureHeader::Format& format) {
  auto stream = file.OpenAsBinaryFile(false);
  if (!stream) return false;
  const int64_t length = stream->Length();
  if (length <= 0 || length > kLargestPictureFile) return false;
  bytes = stream->Read(std::min<int64_t>(length, PictureHeader::kIdentifyBytes));
  format = PictureHeader::Identify(bytes);
  if (format == PictureHeader::Format::None) return false;
  bytes += stream->Read(length - static_cast<int64_t>(bytes.size()));
  stream->Close();
  return true;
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

// A progressive JPEG walks every block of the image again in each of its scans, and
// nothing in libjpeg bounds their number: a small file of a thousand scans over a large
// image takes many seconds. Counted as the most scans the file can hold, each over every
// block of the image, which is never less than libjpeg does.
bool scansWithinLimit(std::string_view bytes) {
  const auto header = JPEGHeader::Read(bytes);
  if (!header) return false;
  const int64_t scans = JPEGHeader::MostScans(bytes);
  const int64_t perScan = header->Blocks + Picture::kScanOverheadBlocks;
  return scans <= Picture::kMostScanBlocks / perScan;
}

bool onWindowThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

// The box a JPEG is decoded to fit, when it is read for one.
struct FitBox {
  int32_t Width;
  int32_t Height;
};

// Decodes the bytes of a file identified as `format`. The header's claimed size and the
// memory its decode would take are checked before any decoder sees the data: a few bytes
// can claim gigabytes. The decode then waits for its memory from the decode budget, which
// `held` (when given) keeps after it. The picture comes upright as its camera tagged it
// (EXIF or TIFF orientation).
std::shared_ptr<Picture> decode(const std::string& bytes, PictureHeader::Format format,
                                std::optional<FitBox> box, MemoryBudget::Share* held) {
  const auto declared = PictureHeader::DeclaredSize(format, bytes);
  if (!declared || !PictureHeader::IsComplete(format, bytes)) return nullptr;
  const bool jpeg = format == PictureHeader::Format::JPEG;
  if (jpeg && !scansWithinLimit(bytes)) return nullptr;
  const bool reduced = jpeg && box.has_value();
  if (declared->Pixels() > (reduced ? Picture::kLargestFitPixels : Picture::kLargestWholePixels))
    return nullptr;

  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, PictureHeader::ReaderFormat(format));
  reader.setAutoTransform(true);
  std::optional<PictureHeader::Size> output;
  if (reduced) {
    // The box holds the upright picture; libjpeg decodes the stored one, before the turn.
    const QSize stored(static_cast<int>(declared->Width), static_cast<int>(declared->Height));
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize fit = fittedSize(upright, box->Width, box->Height);
    // Asked for the fitted size, Qt's JPEG reader has libjpeg decode at the eighths of it
    // that still cover it, and resamples only that small picture to the size.
    if (fit != upright) {
      const QSize asked = turned ? fit.transposed() : fit;
      reader.setScaledSize(asked);
      output = PictureHeader::JPEGReducedSize(*declared, {asked.width(), asked.height()});
    }
  }
  // A PNG at least twice the fit is averaged down while its rows are read, as vips does,
  // instead of being decoded whole first; the fit then shrinks the small picture.
  int32_t pngFactor = 1;
  if (box && format == PictureHeader::Format::PNG && PNGReducedReader::Suits(bytes)) {
    const QSize size(static_cast<int>(declared->Width), static_cast<int>(declared->Height));
    const QSize fit = fittedSize(size, box->Width, box->Height);
    pngFactor = PNGReducedReader::Factor(*declared, {fit.width(), fit.height()});
    if (pngFactor >= 2) output = PNGReducedReader::ReducedSize(*declared, pngFactor);
  }
  const auto memory = PictureHeader::DecodeMemory(format, bytes, output);
  if (!memory || *memory > Picture::kLargestDecodeMemory) return nullptr;
  // Beyond the cap only a reduced decode that costs no more than a picture at the cap.
  if (declared->Pixels() > Picture::kLargestWholePixels &&
      *memory > Picture::kLargestWholePixels * kBytesPerDecodedPixel)
    return nullptr;
  // The window's thread never queues behind the picture threads' large decodes: a click
  // during a load of large pictures must not wait for them.
  MemoryBudget::Share share = onWindowThread() ? Picture::DecodeBudget().Take(*memory)
                                               : Picture::DecodeBudget().Acquire(*memory);

  std::shared_ptr<Picture> picture;
  if (format == PictureHeader::Format::Netpbm) {
    // The store's own files are read without Qt's plug-in lookup and line-by-line decoding.
    // Its header is read by that reader again, so its picture may take no more than was
    // budgeted beside the file's bytes.
    const int64_t pictureBytes = *memory - static_cast<int64_t>(bytes.size());
    QImage stored;
    switch (PPMReader(std::min(Picture::kLargestWholePixels * kBytesPerDecodedPixel, pictureBytes)).Read(bytes, stored)) {
      case PPMReader::Result::Read: picture = std::make_shared<Picture>(std::move(stored)); break;
      case PPMReader::Result::Broken: return nullptr;
      case PPMReader::Result::NotMine: break;
    }
  }
  if (pngFactor >= 2) {
    QImage image = PNGReducedReader::Read(bytes, pngFactor);
    if (image.isNull()) return nullptr;
    picture = std::make_shared<Picture>(std::move(image));
  }
  if (!picture) {
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    // The decoder read the header the estimate was made from; a picture larger than the one
    // budgeted means it did not, and is not let through.
    const QSize budgeted = output ? QSize(static_cast<int>(output->Width), static_cast<int>(output->Height))
                                  : QSize(static_cast<int>(declared->Width), static_cast<int>(declared->Height));
    const QSize expected = reader.scaledSize().isValid() ? reader.scaledSize() : budgeted;
    const auto within = [](QSize made, QSize budget) {
      return made.width() <= budget.width() && made.height() <= budget.height();
    };
    if (!within(image.size(), expected) && !within(image.size(), expected.transposed())) return nullptr;
    picture = std::make_shared<Picture>(std::move(image));
  }
  if (held) *held = std::move(share);
  return picture;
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

bool Picture::SaveAsJPEG(const FolderItem& file, Durability durability) const {
  // JPEG has no way to store a picture without pixels.
  if (mImage.isNull()) return false;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kDefaultJPEGQuality);
  // Qt writes a grey or palette image as a JPEG of one component; whoever reads the file
  // (a PDF declares its pictures RGB) gets three, whatever layout the image was given.
  const bool rgbLayout = mImage.format() == QImage::Format_RGB32 || mImage.format() == QImage::Format_ARGB32;
  if (!writer.write(rgbLayout ? mImage : mImage.convertToFormat(QImage::Format_RGB32))) return false;

  auto replacement = FileReplacement::Begin(file, durability);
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
  PictureHeader::Format format = PictureHeader::Format::None;
  if (!readPictureFile(file, bytes, format)) return nullptr;
  return decode(bytes, format, std::nullopt, nullptr);
}

std::shared_ptr<Picture> Picture::OpenToFit(const FolderItem& file, int32_t width,
                                            int32_t height, MemoryBudget::Share* held) {
  if (width <= 0 || height <= 0) return nullptr;
  std::string bytes;
  PictureHeader::Format format = PictureHeader::Format::None;
  if (!readPictureFile(file, bytes, format)) return nullptr;
  return decode(bytes, format, FitBox{width, height}, held);
}

MemoryBudget& Picture::DecodeBudget() {
  static MemoryBudget budget(kDecodeMemoryBudget);
  // Qt's own limit of a decode's picture (one for all its readers) lies below the pictures
  // this program takes; what a decode may allocate is bounded by its estimate instead.
  static const bool limited = [] {
    QImageReader::setAllocationLimit(static_cast<int>(kLargestDecodeMemory >> 20));
    return true;
  }();
  (void)limited;
  return budget;
}

std::shared_ptr<Picture> NewPicture(int32_t width, int32_t height, int32_t /*depth*/) {
  if (width <= 0 || height <= 0) return nullptr;
  auto picture = std::make_shared<Picture>(width, height);
  if (picture->Image().isNull()) return nullptr;
  return picture;
}

std::shared_ptr<Picture> NewPictureFilledBy(int32_t width, int32_t height,
                                            const std::function<bool(std::span<uint32_t> pixels)>& fill) {
  if (width <= 0 || height <= 0) return nullptr;
  // Uninitialised: the reader writes every pixel, so a white fill would be a wasted pass.
  // The rows lie end to end, whole 32-bit words each.
  const int64_t pixelCount = int64_t{width} * height;
  if (pixelCount > Picture::kLargestWholePixels) return nullptr;
  auto* memory = static_cast<uchar*>(AllocatePictureMemory(static_cast<size_t>(pixelCount * kBytesPerDecodedPixel)));
  if (memory == nullptr) return nullptr;
  QImage image(memory, width, height, qsizetype{width} * kBytesPerDecodedPixel, QImage::Format_RGB32,
               FreePictureMemory, memory);
  if (image.isNull()) {
    FreePictureMemory(memory);
    return nullptr;
  }
  const std::span<uint32_t> pixels(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(pixelCount));
  if (!fill(pixels)) return nullptr;
  return std::make_shared<Picture>(std::move(image));
}

}  // namespace fw
