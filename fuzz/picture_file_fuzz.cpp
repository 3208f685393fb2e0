// A file of any content opened each way the program opens a picture file: dropped, by the
// function the picture helper runs for it (PictureHelperService::DecodeToFit at the
// store's 500 x 500, its memory granted as the program grants it, any estimate up to
// Picture::kLargestDecodeMemory, under the helper's memory limit: HelperMemoryLimit), and
// in the program itself as the store's own PPM (Picture::OpenSmall) and as the program's
// own pictures (Picture::Open, whole). Whatever the bytes, the answer is a picture or
// nullptr, never a crash or a read out of bounds in our code, and never more time than
// fuzz.sh allows; a dropped file's picture fits 500 x 500 and every pixel of it can be
// read. A decode that wants more than its grant fails on the limit, as in the helper, and
// is no find. The leak checker does not look under the limit (Qt's readers leak on their
// paths out of memory, which only the helper's end frees); there, a decode that was
// refused nothing must leave nothing held once its picture is let go. Open and OpenSmall
// run outside the limit, under the leak checker.
//
// What the search sees: our own code (the format's identification, the header's size and
// memory estimate, the completeness check of JPEG files, the store's PPM reader, the
// row-by-row reduction of large PNGs and the bytes it hands libpng, the fit) is built with
// the sanitizers and its branches guide the search. The decoders behind Qt's readers
// (libjpeg, libpng, libtiff, libwebp, Qt's GIF and BMP readers) are the system's, not
// instrumented: the search cannot steer into their branches and their reads out of bounds
// go unseen, unless they crash. Their allocations are seen and limited (they call the
// process's malloc), so their paths out of memory are searched too.
// The seeds hold one file per format and kind the decoders branch on: baseline,
// progressive, EXIF-turned and larger-than-the-box JPEGs, PNG with and without alpha and a
// palette PNG more than twice the box (read reduced), GIF, BMP, LZW TIFF, lossy and
// lossless WebP, binary and ASCII Netpbm; and files that make a decoder take far more
// than their size: a TIFF of many samples a pixel, a lossless WebP of many prefix-code
// groups, a JPEG of many comments, and of the TIFF and the WebP one each that takes more
// than the helper's limit; PNGs whose zTXt or iTXt chunks inflate to megabytes (texts Qt's
// reader is no longer handed); and a PNG whose EXIF chunk claims 2 GB of a 4 KB file,
// which libpng would allocate; a GIF of 38 bytes whose screen is 65280 x 1028, past the cap
// of GIFs (Qt's GIF reader worked seconds on it).
#include <QImageReader>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "framework/media/Picture.h"
#include "framework/media/PictureHelperService.h"
#include "support/HelperMemoryLimit.h"
#include "support/InputFile.h"

namespace {
constexpr int32_t kStoreSide = 500;
// Pictures up to this size have every pixel read back; larger ones only their corners,
// so that one large claim does not stall the search.
constexpr int64_t kPixelsReadWhole = int64_t{1} << 20;
// What may stay held after a decode that was refused nothing, once its picture is let go:
// the count is of the whole process, where other threads and Qt's caches take or give back
// a few hundred bytes meanwhile. A decoder that keeps more has leaked, and the helper would
// carry it into its next file.
constexpr int64_t kLeftOverBytes = int64_t{64} << 10;

void readBack(const std::shared_ptr<fw::Picture>& picture) {
  if (!picture) return;
  if (picture->Width() <= 0 || picture->Height() <= 0) std::abort();
  const int64_t pixels = int64_t{picture->Width()} * picture->Height();
  if (pixels <= kPixelsReadWhole) {
    if (picture->RGBSamples().size() != static_cast<size_t>(pixels * 3)) std::abort();
    return;
  }
  fw::RGBSurface surface = picture->Surface();
  volatile uint8_t sum = 0;
  sum = sum + surface.Pixel(0, 0).Red + surface.Pixel(picture->Width() - 1, picture->Height() - 1).Red;
}

// A dropped file, decoded by the helper's function in this process under the helper's
// limit. Its picture fits the store's box and can be read, and once it is let go, a decode
// that was refused nothing leaves nothing held.
void dropped(std::string_view bytes) {
  using fw::PictureHelperService;
  fuzz::HelperMemoryLimit limit;
  const auto grant = [&](int64_t memory) { return limit.Grant(memory, static_cast<int64_t>(bytes.size())); };
  std::shared_ptr<fw::Picture> picture;
  try {
    picture = PictureHelperService::DecodeToFit(bytes, kStoreSide, grant);
  } catch (const std::bad_alloc&) {
    // Qt answers an array it could not allocate so; the helper catches it the same way.
  }
  if (picture && (picture->Width() > kStoreSide || picture->Height() > kStoreSide)) std::abort();
  readBack(picture);
  picture.reset();
  if (!limit.Refused() && limit.Held() > kLeftOverBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The decoders' complaints about broken files are expected here by the thousand; printing
  // them would only slow the search.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // As the helper sets them up, so that the plug-ins' and the thread pool's memory is not
  // counted as an input's.
  QImageReader::setAllocationLimit(static_cast<int>(fw::Picture::kLargestDecodeMemory >> 20));
  fw::PictureHelperService::LoadDecoders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dropped(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto input = fuzz::InputFile(data, size);
  const fw::FolderItem& file = input->Item();
  readBack(fw::Picture::OpenSmall(file, kStoreSide));
  // The program decodes in itself only its own pictures, whatever their format; here any
  // bytes are, held to the largest decode a helper may take, so that a decoder library's ask
  // of gigabytes (libtiff's for a TIFF whose strips claim them) fails as it would in a helper
  // instead of ending the search.
  {
    fuzz::HelperMemoryLimit limit;
    limit.Grant(fw::Picture::kLargestDecodeMemory, 0);
    try {
      readBack(fw::Picture::Open(file));
    } catch (const std::bad_alloc&) {
    }
  }
  return 0;
}
