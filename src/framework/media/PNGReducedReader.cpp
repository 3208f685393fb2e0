#include "framework/media/PNGReducedReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/media/Color.h"
#include "framework/media/PNGFormat.h"

namespace fw {

namespace {

constexpr int kChannels = 4;

// The file's bytes as libpng reads them; a read past their end is an error, as for a file
// cut short.
void readBytes(png_structp png, png_bytep out, size_t count) {
  const auto bytes = static_cast<ByteReader*>(png_get_io_ptr(png))->Bytes(count);
  if (!bytes) png_error(png, "cut short");
  std::memcpy(out, bytes->data(), count);
}

[[noreturn]] void fail(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void ignore(png_structp /*png*/, png_const_charp /*message*/) {}

struct Header {
  uint32_t width;
  uint32_t height;
};

// libpng leaves through longjmp on any error: the frames between setjmp and the error
// hold only trivially destructible values.
bool readHeader(png_structp png, png_infop info, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_byte type = png_get_color_type(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
  // To 8-bit red, green, blue and alpha, whatever is stored, without gamma correction
  // (Qt's reader applies none either).
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == kChannels &&
         png_get_rowbytes(png, info) == size_t{header->width} * kChannels;
}

// Where the rows are summed and the reduced picture written; all allocated before the rows
// are read.
struct Reduction {
  uint32_t width;
  uint32_t height;
  uint32_t factor;
  png_bytep row;
  // Red, green and blue of each reduced column, summed over the rows of the box so far.
  uint64_t* sums;
  uint32_t reducedWidth;
  uint8_t* picture;
  size_t pictureStride;
};

void emitRow(const Reduction& r, uint32_t reducedY, uint32_t rows) {
  auto* out = reinterpret_cast<uint32_t*>(r.picture + size_t{reducedY} * r.pictureStride);
  for (uint32_t x = 0; x < r.reducedWidth; ++x) {
    const uint32_t columns = std::min(r.factor, r.width - x * r.factor);
    const uint64_t count = uint64_t{columns} * rows;
    uint64_t* sum = r.sums + size_t{x} * 3;
    const auto mean = [count](uint64_t total) { return static_cast<uint32_t>((total + count / 2) / count); };
    out[x] = 0xFF000000u | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
    sum[0] = sum[1] = sum[2] = 0;
  }
}

bool readRows(png_structp png, const Reduction* reduction) {
  if (setjmp(png_jmpbuf(png))) return false;
  const Reduction& r = *reduction;
  uint32_t rowsInBox = 0;
  for (uint32_t y = 0; y < r.height; ++y) {
    png_read_row(png, r.row, nullptr);
    // Each pixel is laid over white before it is averaged, as the whole picture is before
    // it is shrunk.
    const png_bytep pixel = r.row;
    for (uint32_t x = 0; x < r.width; ++x) {
      const png_bytep p = pixel + size_t{x} * kChannels;
      uint64_t* sum = r.sums + size_t{x / r.factor} * 3;
      sum[0] += OverWhite(p[0], p[3]);
      sum[1] += OverWhite(p[1], p[3]);
      sum[2] += OverWhite(p[2], p[3]);
    }
    if (++rowsInBox == r.factor || y + 1 == r.height) {
      emitRow(r, y / r.factor, rowsInBox);
      rowsInBox = 0;
    }
  }
  return true;
}

// libpng's structures, freed on every way out.
class ReadStructures {
public:
  ReadStructures() {
    mPNG = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (mPNG) mInfo = png_create_info_struct(mPNG);
  }
  ~ReadStructures() { png_destroy_read_struct(&mPNG, mInfo ? &mInfo : nullptr, nullptr); }
  ReadStructures(const ReadStructures&) = delete;
  ReadStructures& operator=(const ReadStructures&) = delete;
  png_structp PNG() const { return mPNG; }
  png_infop Info() const { return mInfo; }

private:
  png_structp mPNG = nullptr;
  png_infop mInfo = nullptr;
};

}  // namespace

bool PNGReducedReader::Suits(std::string_view bytes) {
  ByteReader reader(bytes);
  if (!reader.Expect(png::kSignature)) return false;
  bool first = true;
  // The chunks are walked by their lengths up to the end of the image or of the bytes. A
  // file cut short is read here too, and refused where libpng misses its rows.
  while (reader.Remaining() >= png::kChunkFrame) {
    const uint32_t length = *reader.U32BE();
    const std::string_view type = *reader.Bytes(4);
    // The chunk's data and check sum.
    const auto rest = reader.Sub(reader.Position(), uint64_t{length} + 4);
    if (first) {
      if (type != png::kImageHeader || length != png::kImageHeaderLength || !rest) return false;
      if (rest->UnsignedAt(png::kInterlaceAt, 1, ByteReader::Order::Big) != 0u) return false;
      first = false;
    }
    if (type == png::kExif) return false;
    if (type == png::kImageEnd || !rest) break;
    reader.Skip(rest->Size());
  }
  return !first;
}

int32_t PNGReducedReader::Factor(PictureHeader::Size declared, PictureHeader::Size fit) {
  if (declared.Pixels() == 0 || fit.Pixels() == 0) return 1;
  const int64_t factor = std::min(declared.Width / fit.Width, declared.Height / fit.Height);
  return static_cast<int32_t>(std::clamp<int64_t>(factor, 1, INT32_MAX));
}

PictureHeader::Size PNGReducedReader::ReducedSize(PictureHeader::Size declared, int32_t factor) {
  const int64_t f = std::max(1, factor);
  return PictureHeader::Size{(declared.Width + f - 1) / f, (declared.Height + f - 1) / f};
}

QImage PNGReducedReader::Read(std::string_view bytes, int32_t factor) {
  if (factor < 1) return QImage();
  ReadStructures structures;
  if (!structures.PNG() || !structures.Info()) return QImage();
  png_set_error_fn(structures.PNG(), nullptr, fail, ignore);
  ByteReader source(bytes);
  png_set_read_fn(structures.PNG(), &source, readBytes);
  // Of the chunks beside the pixels only the transparency is used. Every other one is
  // stepped over unread: libpng would allocate a text, profile or EXIF chunk at whatever
  // length its head claims, only warning past its own limit on that length.
  png_set_keep_unknown_chunks(structures.PNG(), PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  Header header{};
  if (!readHeader(structures.PNG(), structures.Info(), &header)) return QImage();
  if (header.width == 0 || header.height == 0) return QImage();
  const auto reduced = ReducedSize({header.width, header.height}, factor);
  if (reduced.Width > INT32_MAX || reduced.Height > INT32_MAX) return QImage();
  QImage picture(static_cast<int>(reduced.Width), static_cast<int>(reduced.Height),
                 QImage::Format_RGB32);
  if (picture.isNull()) return QImage();
  std::vector<png_byte> row(size_t{header.width} * kChannels);
  std::vector<uint64_t> sums(static_cast<size_t>(reduced.Width) * 3, 0);
  const Reduction reduction{header.width,
                            header.height,
                            static_cast<uint32_t>(factor),
                            row.data(),
                            sums.data(),
                            static_cast<uint32_t>(reduced.Width),
                            picture.bits(),
                            static_cast<size_t>(picture.bytesPerLine())};
  if (!readRows(structures.PNG(), &reduction)) return QImage();
  return picture;
}

}  // namespace fw
