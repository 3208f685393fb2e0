// The header read against the decoder, through the decode the picture helper runs for a
// dropped file: PictureDecoder::Decode with the store's box, as PictureHelperService::
// DecodeToFit calls it before its fit, under the helper's memory limit (HelperMemoryLimit,
// whose header says why it is not RLIMIT_DATA here). Until the decode asks for memory the
// limit is the helper's fixed state (kFixedStateBytes: the file's bytes lie outside the
// count here, where the helper is granted them with the file); once it asks, it is granted
// what the program grants (any estimate up to Picture::kLargestDecodeMemory) and the limit
// becomes that grant and the fixed state, less the file's bytes the grant pays for.
// Allocations are counted from before the first header read, failed decodes included, and
// one beyond the limit fails as it does in the helper.
//
// A decode that wants more than its grant is no find: in the helper it fails and its file
// is skipped, and here it meets the same refusal, so that the search goes on down the
// decoders' paths out of memory instead of into gigabytes. What still matters, and aborts:
// - a picture made without its memory asked of the grant, or the grant asked more than
//   once: a decode outside the program's budget;
// - a picture larger than the size its header was read as (turned or not): the estimate
//   made from that size, and the order and parallelism of the decodes after it, were wrong;
// - memory left held once the picture is let go, by a decode that was refused nothing: a
//   leak the helper would carry into its next file (after a refusal, Qt's readers leak
//   what they made, which only the helper's end frees);
// - a peak above the limit: memory the helper's limit would have refused was taken through
//   operator new, the one path this process cannot refuse, so what the search saw is no
//   longer what the helper does.
// Besides, as for every fuzzer, a crash, a read out of bounds in our code, or a decode
// longer than fuzz.sh's time (the helper is ended after kProcessorSeconds).
//
// The seeds hold one small file of each trick known to have led a header read astray: stray
// bytes before a JPEG's frame with a copy of another frame in a comment (YCbCr and CMYK), a
// TIFF naming its sides twice, a PBM whose comment ends in a carriage return, a GIF frame
// larger than its screen, a float TIFF, a JPEG of many scans, a GIF of 38 bytes whose
// screen is 65280 x 1028, past the cap of GIFs (Qt's GIF reader worked seconds on it); of each kind that makes a
// decoder take far more than its header says, one within the limit: a TIFF of many samples
// a pixel, a lossless WebP of many prefix-code groups, a JPEG of many comments; and one past
// it, whose decode the limit refuses: a TIFF of 1000 samples a pixel, a WebP of 2200 groups;
// PNGs whose zTXt or iTXt chunks inflate to megabytes, 4 MB each in one of them (Qt's
// reader, which took them into strings and lost those when an allocation failed, is now
// handed a PNG without its texts); a PNG whose EXIF chunk claims 2 GB of a 4 KB file, which
// libpng would allocate in the header read; besides, plain files of each format.
#include <QImageReader>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "framework/media/Picture.h"
#include "framework/media/PictureDecoder.h"
#include "framework/media/PictureHeader.h"
#include "framework/media/PictureHelperService.h"
#include "support/HelperMemoryLimit.h"

namespace {

using fw::PictureHeader;
using fw::PictureHelperService;

constexpr int32_t kStoreSide = 500;
// What may stay held after a decode that was refused nothing, once its picture is let go:
// the count is of the whole process, where other threads and Qt's caches take or give back
// a few hundred bytes meanwhile. A decoder that keeps more has leaked, and the helper would
// carry it into its next file.
constexpr int64_t kLeftOverBytes = int64_t{64} << 10;

bool within(int64_t width, int64_t height, const PictureHeader::Size& declared) {
  return (width <= declared.Width && height <= declared.Height) ||
         (width <= declared.Height && height <= declared.Width);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // As the helper sets them up: Qt's own limit at the program's largest decode, and every
  // plug-in loaded and the thread pool started before any file, so that what they take is
  // not counted as an input's.
  QImageReader::setAllocationLimit(static_cast<int>(fw::Picture::kLargestDecodeMemory >> 20));
  PictureHelperService::LoadDecoders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int asks = 0;
  std::optional<PictureHeader::Size> made;
  {
    fuzz::HelperMemoryLimit limit;
    const auto grant = [&](int64_t memory) {
      ++asks;
      return limit.Grant(memory, static_cast<int64_t>(size));
    };
    std::shared_ptr<fw::Picture> picture;
    try {
      picture = fw::PictureDecoder::Decode(bytes, fw::PictureDecoder::FitBox{kStoreSide, kStoreSide}, grant);
    } catch (const std::bad_alloc&) {
      // Qt answers an array it could not allocate so; the helper catches it the same way.
    }
    if (limit.Peak() > limit.Bytes()) std::abort();
    if (picture) made = PictureHeader::Size{picture->Width(), picture->Height()};
    picture.reset();
    if (!limit.Refused() && limit.Held() > kLeftOverBytes) std::abort();
  }
  if (asks > 1 || (made && asks == 0)) std::abort();
  if (!made) return 0;
  // The header read again for the check, outside the count and the limit of the decode.
  const auto format = PictureHeader::Identify(bytes.substr(0, PictureHeader::kIdentifyBytes));
  const auto declared = PictureHeader::DeclaredSize(format, bytes);
  if (!declared || !within(made->Width, made->Height, *declared)) std::abort();
  return 0;
}
