#include "framework/media/PictureDecoder.h"

#include <QIODevice>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <string_view>

#include "framework/core/Conv.h"
#include "framework/media/JPEGHeader.h"
#include "framework/media/PNGReducedReader.h"
#include "framework/media/PPMReader.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"

namespace fw {

namespace {

constexpr int64_t kBytesPerDecodedPixel = 4;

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

// The header's claimed size and the memory its decode would take are checked before any
// decoder sees the data: a few bytes can claim gigabytes. The memory is then asked of
// `grant`. The picture comes upright as its camera tagged it (EXIF or TIFF orientation).
std::shared_ptr<Picture> decode(std::string_view bytes, std::optional<PictureDecoder::FitBox> box,
                                const PictureDecoder::MemoryGrant& grant, bool storeFormatOnly) {
  const PictureHeader::Format format = PictureHeader::Identify(bytes);
  if (format == PictureHeader::Format::None) return nullptr;
  if (storeFormatOnly && format != PictureHeader::Format::Netpbm) return nullptr;
  const auto declared = PictureHeader::DeclaredSize(format, bytes);
  if (!declared || !PictureHeader::IsComplete(format, bytes)) return nullptr;
  const bool jpeg = format == PictureHeader::Format::JPEG;
  if (jpeg && !scansWithinLimit(bytes)) return nullptr;
  const bool reduced = jpeg && box.has_value();
  if (declared->Pixels() > (reduced ? Picture::kLargestFitPixels : Picture::kLargestWholePixels))
    return nullptr;
  if (format == PictureHeader::Format::GIF && declared->Pixels() > Picture::kLargestGIFPixels) return nullptr;

  const auto input = PictureHeader::ReaderInput(format, bytes);
  if (!input) return nullptr;
  QImageReader reader(input.get(), PictureHeader::ReaderFormat(format));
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
  if (!grant(*memory)) return nullptr;

  std::shared_ptr<Picture> picture;
  if (format == PictureHeader::Format::Netpbm) {
    // The store's own files are read without Qt's plug-in lookup and line-by-line decoding.
    // Its header is read by that reader again, so its picture may take no more than was
    // budgeted beside the file's bytes.
    const int64_t pictureBytes = *memory - static_cast<int64_t>(bytes.size());
    QImage stored;
    switch (
        PPMReader(std::min(Picture::kLargestWholePixels * kBytesPerDecodedPixel, pictureBytes)).Read(bytes, stored)) {
      case PPMReader::Result::Read: picture = std::make_shared<Picture>(std::move(stored)); break;
      case PPMReader::Result::Broken: return nullptr;
      case PPMReader::Result::NotMine:
        if (storeFormatOnly) return nullptr;
        break;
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
  return picture;
}

}  // namespace

std::shared_ptr<Picture> PictureDecoder::Decode(std::string_view bytes, std::optional<FitBox> box,
                                                const MemoryGrant& grant, bool storeFormatOnly) {
  return decode(bytes, box, grant, storeFormatOnly);
}

}  // namespace fw
