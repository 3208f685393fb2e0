#include "framework/media/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QImageReader>
#include <QImageWriter>
#include <QColor>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/BinaryStream.h"
#include "framework/core/Conv.h"
#include "framework/core/FileReplacement.h"
#include "framework/core/PictureMemory.h"
#include "framework/media/Color.h"
#include "framework/media/PictureDecoder.h"
#include "framework/media/PictureHeader.h"

namespace fw {

namespace {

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
  // Laid over white by Qt's own conversions and composition where the pixels lie, to the
  // same values as OverWhite (premultiplied, each channel gains 255 less its alpha): a pixel
  // loop of ours took seconds for a picture at the pixel cap where the sanitizers watch it.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return QImage();
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
  painter.fillRect(image.rect(), QColor(255, 255, 255));
  painter.end();
  image.convertTo(QImage::Format_RGB32);
  return image;
}

// A picture file's bytes, counted in the decode budget from before they are read: a folder
// of large files read on many threads would otherwise hold every file's bytes beside the
// decodes the budget lets run.
struct BudgetedFile {
  // First, so that it is given back only after the bytes are gone.
  MemoryBudget::Share share;
  std::string bytes;
  PictureHeader::Format format = PictureHeader::Format::None;
  // A read granted its memory at once (never queued) may hold up to this.
  int64_t mostAtOnce = 0;
  bool atOnce = false;
  // What the decode asked for beyond the share and was not granted without waiting: the
  // read is made again, asking for it beside the bytes from the start.
  int64_t refused = 0;

  // Brings the share up to the decode's whole estimate (which counts the file's bytes);
  // false, with `refused` set, where it would have to wait.
  bool TakeDecodeMemory(int64_t memory) {
    const int64_t more = memory - share.Bytes();
    if (more <= 0) return true;
    if (atOnce ? memory <= mostAtOnce && share.Grow(more) : share.Grow(more)) return true;
    refused = more;
    return false;
  }
};

// The content of a regular file that is not empty, not too large to read in, and starts
// like a picture of a known format. What it is is told by its first bytes, so that a large
// file of anything else is not read whole. Its bytes and `alsoAsked` more are taken from
// the decode budget before they are read: at once where they come to at most `mostAtOnce`,
// else in their turn.
// `open` opens the file for reading (nullptr where it cannot), at every call afresh.
using FileOpener = std::function<std::shared_ptr<BinaryStream>()>;

bool readPictureFile(const FileOpener& open, int64_t mostAtOnce, int64_t alsoAsked, BudgetedFile& read) {
  int64_t length = 0;
  {
    // Closed before the wait, and with it what the stream had read ahead.
    auto stream = open();
    if (!stream) return false;
    length = stream->Length();
    if (length <= 0 || length > Picture::kLargestPictureFile) return false;
    if (PictureHeader::Identify(stream->Read(std::min<int64_t>(length, PictureHeader::kIdentifyBytes))) ==
        PictureHeader::Format::None)
      return false;
  }
  const int64_t asked = length + alsoAsked;
  read.mostAtOnce = mostAtOnce;
  read.atOnce = asked <= mostAtOnce;
  read.share = read.atOnce ? Picture::DecodeBudget().Take(asked) : Picture::DecodeBudget().Acquire(asked);
  // What the file holds once its turn has come; one that changed its length meanwhile is
  // not what was asked for.
  auto stream = open();
  if (!stream || stream->Length() != length) return false;
  read.bytes = stream->Read(length);
  stream->Close();
  read.format = PictureHeader::Identify(read.bytes);
  return static_cast<int64_t>(read.bytes.size()) == length && read.format != PictureHeader::Format::None;
}

// Reads and decodes a picture file within the decode budget; see readPictureFile for
// `mostAtOnce`. A decode that would have to wait for more memory than the file's bytes
// were granted with gives everything back and is read again, asking for the whole from
// the start, in its turn: a thread holding memory never waits for more. With `held`, the decode's
// memory (less the file's bytes, gone by then) stays taken in it.
std::shared_ptr<Picture> openPicture(const FileOpener& file, std::optional<PictureDecoder::FitBox> box,
                                     MemoryBudget::Share* held, int64_t mostAtOnce,
                                     bool storeFormatOnly = false) {
  if (Picture::OnWindowThread()) mostAtOnce = std::numeric_limits<int64_t>::max();
  int64_t decodeMemory = 0;
  // The second read asks for what the first was refused; a file that has grown meanwhile
  // is not chased further.
  for (int read = 0; read < 2; ++read) {
    BudgetedFile bytes;
    if (!readPictureFile(file, mostAtOnce, decodeMemory, bytes)) return nullptr;
    auto picture = PictureDecoder::Decode(
        bytes.bytes, box, [&bytes](int64_t memory) { return bytes.TakeDecodeMemory(memory); },
        storeFormatOnly);
    if (bytes.refused == 0) {
      const auto length = static_cast<int64_t>(bytes.bytes.size());
      std::string().swap(bytes.bytes);
      bytes.share.Shrink(length);
      if (held && picture) *held = std::move(bytes.share);
      return picture;
    }
    decodeMemory = bytes.refused;
  }
  return nullptr;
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
  writeStoreFormat(replacement->Stream());
  return replacement->Commit();
}

bool Picture::SaveInStore(const PrivateFolder& folder, const std::string& name, WriteFault* fault) const {
  return saveInStore(folder, name, std::nullopt, fault);
}

bool Picture::SaveInStoreOver(const PrivateFolder& folder, const std::string& name,
                              const FolderItem::ContentStamp& read) const {
  return saveInStore(folder, name, read, nullptr);
}

bool Picture::saveInStore(const PrivateFolder& folder, const std::string& name,
                          const std::optional<FolderItem::ContentStamp>& read, WriteFault* fault) const {
  if (fault) *fault = WriteFault::None;
  if (mImage.isNull()) return false;
  int errorNumber = 0;
  auto replacement = FileReplacement::BeginEntry(folder, name, Durability::Kept, &errorNumber);
  if (!replacement) {
    if (fault) *fault = WriteFaultOf(errorNumber);
    return false;
  }
  writeStoreFormat(replacement->Stream());
  if (read ? replacement->CommitOver(*read) : replacement->Commit()) return true;
  if (fault) *fault = WriteFaultOf(replacement->ErrorNumber());
  return false;
}

void Picture::writeStoreFormat(BinaryStream& stream) const {
  stream.Write("P6\n" + std::to_string(Width()) + " " + std::to_string(Height()) + "\n255\n");
  stream.Write(RGBSamples());
}

std::shared_ptr<Picture> Picture::Open(const FolderItem& file) {
  return openPicture([&file] { return file.OpenAsBinaryFile(false); }, std::nullopt, nullptr, 0);
}

namespace {

// A store picture of at most side x side, in the store's own format only.
std::shared_ptr<Picture> openSmall(const FileOpener& file, int32_t side) {
  const int64_t pixels = int64_t{std::max(side, 0)} * std::max(side, 0);
  return openPicture(file, std::nullopt, nullptr, pixels * Picture::kSmallPictureBytesPerPixel,
                     /*storeFormatOnly=*/true);
}

}  // namespace

std::shared_ptr<Picture> Picture::OpenSmall(const FolderItem& file, int32_t side) {
  return openSmall([&file] { return file.OpenAsBinaryFile(false); }, side);
}

std::shared_ptr<Picture> Picture::OpenSmall(const PrivateFolder& folder, const std::string& name, int32_t side) {
  return openSmall(
      [&folder, &name]() -> std::shared_ptr<BinaryStream> {
        UniqueDescriptor open = folder.OpenEntry(name);
        if (!open.Valid()) return nullptr;
        return std::make_shared<BinaryStream>(open.Release());
      },
      side);
}

std::shared_ptr<Picture> Picture::OpenToFit(const FolderItem& file, int32_t width,
                                            int32_t height, MemoryBudget::Share* held) {
  if (width <= 0 || height <= 0) return nullptr;
  return openPicture([&file] { return file.OpenAsBinaryFile(false); }, PictureDecoder::FitBox{width, height}, held, 0);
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

bool Picture::OnWindowThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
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
