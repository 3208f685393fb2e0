#include "framework/media/JPEGHeader.h"

// jpeglib.h needs the size types declared before it.
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>

#include "framework/core/ByteReader.h"

namespace fw {

namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kTemporary = 0x01;
constexpr size_t kSignatureBytes = 2;
constexpr int64_t kBytesPerBlock = 64 * 2;

struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
// Warnings of damaged files (stray bytes, a premature end) are not printed.
void quiet(j_common_ptr /*info*/, int /*level*/) {}

// libjpeg's structure, destroyed on every way out.
class Decompression {
public:
  Decompression() {
    mInfo.err = jpeg_std_error(&mErrors.manager);
    mErrors.manager.error_exit = leave;
    mErrors.manager.emit_message = quiet;
  }
  ~Decompression() {
    if (mCreated) jpeg_destroy_decompress(&mInfo);
  }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;

  jpeg_decompress_struct* Info() { return &mInfo; }
  ErrorManager& Errors() { return mErrors; }
  void Created() { mCreated = true; }

private:
  jpeg_decompress_struct mInfo{};
  ErrorManager mErrors{};
  bool mCreated = false;
};

// A marker byte and its code, as they follow each other in the file (after any fill bytes
// of 0xFF, the last of which is the marker byte).
constexpr std::string_view kEndOfImageMarker("\xFF\xD9", 2);
constexpr std::string_view kStartOfScanMarker("\xFF\xDA", 2);

// The bytes from the reader's position on, searched as a whole.
std::string_view rest(const ByteReader& reader) {
  return {reinterpret_cast<const char*>(reader.Here()), static_cast<size_t>(reader.Remaining())};
}

int64_t roundedUp(int64_t value, int64_t step) { return (value + step - 1) / step * step; }

// libjpeg leaves through longjmp on any error: the frames between setjmp and the error
// hold only trivially destructible values.
bool readHeader(Decompression* decompression, const uint8_t* data, unsigned long size,
                JPEGHeader* header) {
  if (setjmp(decompression->Errors().jump)) return false;
  jpeg_create_decompress(decompression->Info());
  decompression->Created();
  jpeg_decompress_struct* info = decompression->Info();
  jpeg_mem_src(info, data, size);
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  header->Width = info->image_width;
  header->Height = info->image_height;
  header->Components = info->num_components;
  header->MultiScan = jpeg_has_multiple_scans(info) != 0;
  for (int i = 0; i < info->num_components; ++i) {
    const jpeg_component_info& component = info->comp_info[i];
    const int64_t blocks = roundedUp(component.width_in_blocks, component.h_samp_factor) *
                           roundedUp(component.height_in_blocks, component.v_samp_factor);
    header->Blocks += blocks;
    if (header->MultiScan) header->CoefficientBytes += blocks * kBytesPerBlock;
  }
  return header->Width > 0 && header->Height > 0;
}

}  // namespace

std::optional<JPEGHeader> JPEGHeader::Read(std::string_view bytes) {
  ByteReader reader(bytes);
  if (reader.Size() == 0) return std::nullopt;
  Decompression decompression;
  JPEGHeader header;
  if (!readHeader(&decompression, reader.Here(), static_cast<unsigned long>(reader.Remaining()), &header))
    return std::nullopt;
  return header;
}

// The segments before the first scan are skipped by their lengths (so the marker of an
// embedded thumbnail does not count), and inside the scan data 0xFF is always followed by
// 0x00 or a restart marker, so the first other marker there ends the scan. Progressive
// files hold several scans; the image ends with the end-of-image marker.
bool JPEGHeader::IsComplete(std::string_view bytes) {
  ByteReader reader(bytes);
  if (!reader.Skip(kSignatureBytes)) return false;
  for (;;) {
    auto start = reader.U8();
    if (!start || *start != kMarkerStart) return false;
    auto marker = reader.U8();
    while (marker && *marker == kMarkerStart) marker = reader.U8();  // fill bytes
    if (!marker) return false;
    if (*marker == kTemporary || (*marker >= kFirstRestart && *marker <= kLastRestart)) continue;
    auto length = reader.U16BE();
    if (!length || *length < 2 || !reader.Skip(*length - 2u)) return false;
    if (*marker == kStartOfScan) break;
  }
  return rest(reader).find(kEndOfImageMarker) != std::string_view::npos;
}

int64_t JPEGHeader::MostScans(std::string_view bytes) {
  const std::string_view all = rest(ByteReader(bytes));
  int64_t scans = 0;
  for (size_t at = all.find(kStartOfScanMarker); at != std::string_view::npos;
       at = all.find(kStartOfScanMarker, at + kStartOfScanMarker.size()))
    ++scans;
  return scans;
}

}  // namespace fw
