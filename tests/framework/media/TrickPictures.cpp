#include "framework/media/TrickPictures.h"

#include <zlib.h>

// jpeglib.h needs the size types declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace trickpictures {

namespace {

void put16be(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void put16le(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void put32le(std::string& out, uint32_t value) {
  put16le(out, value & 0xFFFF);
  put16le(out, value >> 16);
}

void setBytes(std::string& bytes, size_t at, const std::string& value) { bytes.replace(at, value.size(), value); }

[[noreturn]] void fail(j_common_ptr /*info*/) { throw std::runtime_error("libjpeg could not write the JPEG"); }

uint8_t patternSample(int x, int y, int component) {
  return static_cast<uint8_t>((x * 7 + y * 3 + component * 50) & 0xFF);
}

// Where a JPEG's segments and scans start: the offset of each marker after the SOI, up to
// the EOI, walking segments by their lengths and scan data to its next marker.
struct Marker {
  size_t at;
  uint8_t code;
};

std::vector<Marker> markers(const std::string& jpeg) {
  std::vector<Marker> found;
  size_t at = 2;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(jpeg.at(i)); };
  while (at + 1 < jpeg.size()) {
    const uint8_t code = byte(at + 1);
    found.push_back({at, code});
    if (code == 0xD9) break;
    const size_t length = size_t{byte(at + 2)} << 8 | byte(at + 3);
    at += 2 + length;
    if (code != 0xDA) continue;
    while (!(byte(at) == 0xFF && byte(at + 1) != 0 && (byte(at + 1) < 0xD0 || byte(at + 1) > 0xD7))) ++at;
  }
  return found;
}

}  // namespace

std::string JPEG(const JPEGLayout& layout) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = fail;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(layout.width);
  info.image_height = static_cast<JDIMENSION>(layout.height);
  info.input_components = layout.components;
  info.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : layout.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = layout.horizontalSampling;
  info.comp_info[0].v_samp_factor = layout.verticalSampling;
  for (int i = 1; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  if (layout.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < layout.width; ++x)
      for (int c = 0; c < layout.components; ++c)
        row[static_cast<size_t>(x * layout.components + c)] = layout.flat ? 128 : patternSample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string WithScans(const std::string& jpeg, int scans) {
  const auto found = markers(jpeg);
  std::vector<size_t> starts;
  for (const Marker& m : found)
    if (m.code == 0xDA) starts.push_back(m.at);
  const size_t end = found.back().at;  // the EOI
  const std::string last = jpeg.substr(starts.back(), end - starts.back());
  std::string bytes = jpeg.substr(0, end);
  for (int i = static_cast<int>(starts.size()); i < scans; ++i) bytes += last;
  return bytes + jpeg.substr(end);
}

std::string WithHiddenFrame(const std::string& jpeg, int width, int height) {
  for (const Marker& m : markers(jpeg)) {
    if (m.code < 0xC0 || m.code > 0xC2) continue;
    const size_t length = size_t{static_cast<uint8_t>(jpeg[m.at + 2])} << 8 | static_cast<uint8_t>(jpeg[m.at + 3]);
    const std::string small = jpeg.substr(m.at, 2 + length);
    std::string large = small;
    std::string sides;
    put16be(sides, static_cast<uint32_t>(height));
    put16be(sides, static_cast<uint32_t>(width));
    setBytes(large, 5, sides);
    std::string comment("\xFF\xFE", 2);
    put16be(comment, static_cast<uint32_t>(2 + small.size()));
    // Read as a segment, the stray bytes' length covers the real frame and the comment's
    // own marker and length.
    std::string stray("\xFF\x00", 2);
    put16be(stray, static_cast<uint32_t>(2 + large.size() + 4));
    return jpeg.substr(0, m.at) + stray + large + comment + small + jpeg.substr(m.at + small.size());
  }
  throw std::runtime_error("no frame in the JPEG");
}

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

// A little-endian TIFF: the header, the directory's entries in the order given, then the
// extra data (whose offset the entries name as kExtra + its position) and the pixel data
// (at kPixels).
constexpr uint32_t kExtra = 0xFFFF0000u;
constexpr uint32_t kPixels = 0xFFFE0000u;

std::string tiff(const std::vector<Entry>& entries, const std::string& extra, const std::string& pixels) {
  std::string bytes("II*\0", 4);
  put32le(bytes, 8);
  const uint32_t extraAt = static_cast<uint32_t>(8 + 2 + entries.size() * 12 + 4);
  const uint32_t pixelsAt = static_cast<uint32_t>(extraAt + extra.size());
  put16le(bytes, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put16le(bytes, e.tag);
    put16le(bytes, e.type);
    put32le(bytes, e.count);
    uint32_t value = e.value;
    if (value >= kPixels && value < kExtra) value = pixelsAt + (value - kPixels);
    else if (value >= kExtra) value = extraAt + (value - kExtra);
    if (e.type == kShort && e.count == 1) {
      put16le(bytes, value);
      put16le(bytes, 0);
    } else {
      put32le(bytes, value);
    }
  }
  put32le(bytes, 0);
  return bytes + extra + pixels;
}

std::string shorts(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values) put16le(out, v);
  return out;
}

// `count` copies of one byte as a zlib stream (what a TIFF strip of compression 8 and a PNG's
// compressed text hold): about a thousandth of the count.
std::string deflatedRepeats(uint64_t count, char byte) {
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("zlib");
  const std::vector<unsigned char> repeats(size_t{1} << 20, static_cast<unsigned char>(byte));
  std::string deflated;
  std::vector<unsigned char> out(size_t{1} << 16);
  uint64_t left = count;
  int flush = Z_NO_FLUSH;
  do {
    const uInt chunk = static_cast<uInt>(std::min<uint64_t>(left, repeats.size()));
    stream.next_in = const_cast<unsigned char*>(repeats.data());
    stream.avail_in = chunk;
    left -= chunk;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      deflated.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return deflated;
}

std::string deflatedZeros(uint64_t count) { return deflatedRepeats(count, '\0'); }

}  // namespace

std::string TIFFWithSidesTwice(uint32_t first, uint32_t later) {
  const std::string deflated = deflatedZeros(uint64_t{first} * first);
  return tiff({{256, kLong, 1, first}, {257, kLong, 1, first}, {256, kShort, 1, later}, {257, kShort, 1, later},
               {258, kShort, 1, 8}, {259, kShort, 1, 8}, {262, kShort, 1, 1}, {273, kLong, 1, kPixels},
               {277, kShort, 1, 1}, {278, kLong, 1, first}, {279, kLong, 1, static_cast<uint32_t>(deflated.size())}},
              "", deflated);
}

std::string TIFFWithUnknownTags(uint32_t width, uint32_t height, uint32_t unknownTags) {
  constexpr uint32_t kFirstPrivateTag = 40000;
  if (unknownTags > 0xFFFF - kFirstPrivateTag) throw std::invalid_argument("unknown tags");
  std::string pixels;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      pixels.push_back(static_cast<char>(patternSample(static_cast<int>(x), static_cast<int>(y), 0)));
  std::vector<Entry> entries{{256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 1, 8},
                             {259, kShort, 1, 1}, {262, kShort, 1, 1}, {273, kLong, 1, kPixels},
                             {277, kShort, 1, 1}, {278, kLong, 1, height},
                             {279, kLong, 1, static_cast<uint32_t>(pixels.size())}};
  for (uint32_t i = 0; i < unknownTags; ++i)
    entries.push_back({static_cast<uint16_t>(kFirstPrivateTag + i), kShort, 1, i & 0xFFFF});
  return tiff(entries, "", pixels);
}

std::string FloatTIFF(uint32_t width, uint32_t height) {
  const std::string deflated = deflatedZeros(uint64_t{width} * height * 12);
  return tiff({{256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 3, kExtra}, {259, kShort, 1, 8},
               {262, kShort, 1, 2}, {273, kLong, 1, kPixels}, {277, kShort, 1, 3}, {278, kLong, 1, height},
               {279, kLong, 1, static_cast<uint32_t>(deflated.size())}, {339, kShort, 3, kExtra + 6}},
              shorts({32, 32, 32}) + shorts({3, 3, 3}), deflated);
}

std::string TIFFWithManySamples(uint32_t width, uint32_t height, uint32_t samplesPerPixel) {
  if (samplesPerPixel < 3 || samplesPerPixel > 0xFFFF) throw std::invalid_argument("samples a pixel");
  const uint32_t extraSamples = samplesPerPixel - 3;
  // Only the first row's zeros: libtiff allocates the whole strip before it inflates it,
  // and the short strip keeps the file to a few hundred bytes.
  const std::string deflated = deflatedZeros(uint64_t{width} * samplesPerPixel);
  // Every extra sample is of unspecified meaning (0). Up to two of them fit in the entry
  // itself, more lie in the extra data.
  std::string extra;
  for (uint32_t i = 0; i < extraSamples; ++i) put16le(extra, 0);
  std::vector<Entry> entries{{256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 1, 8},
                             {259, kShort, 1, 8}, {262, kShort, 1, 2}, {273, kLong, 1, kPixels},
                             {277, kShort, 1, samplesPerPixel}, {278, kLong, 1, height},
                             {279, kLong, 1, static_cast<uint32_t>(deflated.size())}};
  if (extraSamples > 0) entries.push_back({338, kShort, extraSamples, extraSamples > 2 ? kExtra : 0});
  return tiff(entries, extraSamples > 2 ? extra : "", deflated);
}

std::string PBMWithCarriageReturnComment(uint32_t width, uint32_t height) {
  std::string bytes = "P4\n#c\r1 1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  return bytes + std::string(size_t{(width + 7) / 8} * height, '\0');
}

std::string GIF(int width, int height) {
  std::string bytes = "GIF89a";
  put16le(bytes, static_cast<uint32_t>(width));
  put16le(bytes, static_cast<uint32_t>(height));
  bytes += std::string("\xF7\x00\x00", 3);  // a global table of 256 colours
  for (int i = 0; i < 256; ++i) bytes += std::string(3, static_cast<char>(i));
  bytes += '\x2C';
  put16le(bytes, 0);
  put16le(bytes, 0);
  put16le(bytes, static_cast<uint32_t>(width));
  put16le(bytes, static_cast<uint32_t>(height));
  bytes += '\0';
  bytes += '\x08';  // the codes start at 9 bits
  // Every pixel one literal code, the table cleared before it would widen the codes.
  constexpr uint32_t kClear = 256, kEnd = 257, kCodeBits = 9, kLiteralsPerClear = 250;
  std::string data;
  uint32_t bits = 0, held = 0;
  auto code = [&](uint32_t value) {
    bits |= value << held;
    held += kCodeBits;
    while (held >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      held -= 8;
    }
  };
  uint32_t literals = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (literals++ % kLiteralsPerClear == 0) code(kClear);
      code(patternSample(x, y, 0));
    }
  }
  code(kEnd);
  if (held > 0) data += static_cast<char>(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    bytes += static_cast<char>(block.size());
    bytes += block;
  }
  return bytes + std::string("\x00\x3B", 2);
}

std::string RunLengthBMP(int width, int height) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 8) {
      rows += static_cast<char>(std::min(8, width - x));
      rows += static_cast<char>(patternSample(x, y, 0));
    }
    rows += std::string("\x00\x00", 2);
  }
  rows += std::string("\x00\x01", 2);
  constexpr uint32_t kHeaders = 14 + 40, kPalette = 256 * 4;
  std::string bytes = "BM";
  put32le(bytes, static_cast<uint32_t>(kHeaders + kPalette + rows.size()));
  put32le(bytes, 0);
  put32le(bytes, kHeaders + kPalette);
  put32le(bytes, 40);
  put32le(bytes, static_cast<uint32_t>(width));
  put32le(bytes, static_cast<uint32_t>(height));
  put16le(bytes, 1);
  put16le(bytes, 8);
  put32le(bytes, 1);  // run-length coded, 8 bits
  put32le(bytes, static_cast<uint32_t>(rows.size()));
  put32le(bytes, 2835);
  put32le(bytes, 2835);
  put32le(bytes, 256);
  put32le(bytes, 0);
  for (int i = 0; i < 256; ++i)
    bytes += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
  return bytes + rows;
}

namespace {

// The bits of a VP8L stream, each value written from its lowest bit, in the order the
// decoder reads them.
class BitWriter {
public:
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (value >> i & 1) pending = static_cast<uint8_t>(pending | (1u << filled));
      if (++filled == 8) {
        bytes += static_cast<char>(pending);
        pending = 0;
        filled = 0;
      }
    }
  }
  // A prefix code's symbol goes first bit first, the reverse of a value.
  void code(uint32_t symbolCode, int length) {
    for (int i = length - 1; i >= 0; --i) bits(symbolCode >> i & 1, 1);
  }
  std::string finished() {
    std::string whole = bytes;
    if (filled > 0) whole += static_cast<char>(pending);
    return whole;
  }

private:
  std::string bytes;
  uint8_t pending = 0;
  int filled = 0;
};

constexpr uint8_t kVP8LSignature = 0x2F;
constexpr int kLiteralAlphabet = 256;
// The code-length code's lengths come in this order of code-length symbols.
constexpr int kCodeLengthOrder[] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kRepeatPrevious = 16;
constexpr int kMostRepeated = 6;
// The last repeat is of what remains, and a repeat is of 3 at least.
static_assert(kLiteralAlphabet % kMostRepeated == 0 || kLiteralAlphabet % kMostRepeated >= 3);

// A prefix code of one symbol (0): the decoder reads no bit for it.
void oneSymbolCode(BitWriter& out) {
  out.bits(1, 1);  // simple
  out.bits(0, 1);  // one symbol
  out.bits(0, 1);  // of one bit
  out.bits(0, 1);  // symbol 0
}

// A prefix code giving the first 256 symbols of the alphabet 8 bits each: a code-length
// code of the two symbols 8 and 16 (one bit each), of which only 16 is used, repeating the
// decoder's starting length of 8 until 256 lengths are given; the rest of the alphabet
// (green's 24 length prefixes) is left at 0 by naming how many repeats are read.
void eightBitLiteralCode(BitWriter& out) {
  out.bits(0, 1);  // normal
  constexpr int kLengthsWritten = 12;  // up to symbol 8 in kCodeLengthOrder
  out.bits(kLengthsWritten - 4, 4);
  for (int i = 0; i < kLengthsWritten; ++i)
    out.bits(kCodeLengthOrder[i] == 8 || kCodeLengthOrder[i] == kRepeatPrevious ? 1 : 0, 3);
  std::vector<int> repeats(kLiteralAlphabet / kMostRepeated, kMostRepeated);
  if (kLiteralAlphabet % kMostRepeated != 0) repeats.push_back(kLiteralAlphabet % kMostRepeated);
  out.bits(1, 1);  // the number of code lengths read is given
  constexpr int kCountBits = 6;
  out.bits((kCountBits - 2) / 2, 3);
  out.bits(static_cast<uint32_t>(repeats.size() - 2), kCountBits);
  for (int repeat : repeats) {
    out.code(1, 1);  // 16: of two codes of one bit, the larger symbol's
    out.bits(static_cast<uint32_t>(repeat - 3), 2);
  }
}

// The entropy image: one pixel a block, naming its group in red (high byte) and green (low
// byte), coded 8 bits each; blue and alpha stay 0.
void entropyImage(BitWriter& out, int pixels, int groups) {
  out.bits(0, 1);  // no colour cache
  eightBitLiteralCode(out);  // green
  eightBitLiteralCode(out);  // red
  oneSymbolCode(out);        // blue
  oneSymbolCode(out);        // alpha
  oneSymbolCode(out);        // distance
  for (int i = 0; i < pixels; ++i) {
    const int group = i % groups;
    out.code(static_cast<uint32_t>(group & 0xFF), 8);
    out.code(static_cast<uint32_t>(group >> 8), 8);
  }
}

int blocksAcross(int side, int blockBits) { return (side + (1 << blockBits) - 1) >> blockBits; }

}  // namespace

std::string WebPWithManyGroups(int width, int height, int groups) {
  constexpr int kSmallestBlockBits = 2, kLargestBlockBits = 9;
  if (width < 1 || height < 1 || width > 16384 || height > 16384 || groups < 1 || groups > 65536)
    throw std::invalid_argument("WebP sides or groups");
  // The coarsest blocks that still give every group one: the smallest entropy image.
  int blockBits = kLargestBlockBits;
  auto blocks = [&](int bits) { return blocksAcross(width, bits) * blocksAcross(height, bits); };
  while (blockBits > kSmallestBlockBits && blocks(blockBits) < groups) --blockBits;
  if (blocks(blockBits) < groups) throw std::invalid_argument("more groups than 4 x 4 blocks");

  BitWriter out;
  out.bits(kVP8LSignature, 8);
  out.bits(static_cast<uint32_t>(width - 1), 14);
  out.bits(static_cast<uint32_t>(height - 1), 14);
  out.bits(0, 1);  // no alpha
  out.bits(0, 3);  // version
  out.bits(0, 1);  // no transform
  out.bits(0, 1);  // no colour cache
  out.bits(1, 1);  // groups named by an entropy image
  out.bits(static_cast<uint32_t>(blockBits - kSmallestBlockBits), 3);
  entropyImage(out, blocks(blockBits), groups);
  // Green, red, blue, alpha and distance of every group.
  for (int i = 0; i < groups * 5; ++i) oneSymbolCode(out);
  const std::string stream = out.finished();

  std::string chunk = "VP8L";
  put32le(chunk, static_cast<uint32_t>(stream.size()));
  chunk += stream;
  if (chunk.size() % 2 != 0) chunk += '\0';
  std::string bytes = "RIFF";
  put32le(bytes, static_cast<uint32_t>(4 + chunk.size()));
  return bytes + "WEBP" + chunk;
}

std::string JPEGWithComments(const std::string& jpeg, int64_t commentBytes) {
  constexpr int64_t kLargestComment = 0xFFFF - 2;
  std::string comments;
  for (int64_t left = commentBytes; left > 0;) {
    const int64_t size = std::min(left, kLargestComment);
    comments += std::string("\xFF\xFE", 2);
    put16be(comments, static_cast<uint32_t>(size + 2));
    // Letters without spaces: Qt's text keeps them as they are.
    for (int64_t i = 0; i < size; ++i) comments += static_cast<char>('a' + i % 26);
    left -= size;
  }
  return jpeg.substr(0, 2) + comments + jpeg.substr(2);
}

namespace {

void put32be(std::string& out, uint32_t value) {
  put16be(out, value >> 16);
  put16be(out, value & 0xFFFF);
}

std::string pngChunk(const char* type, const std::string& data) {
  std::string chunk;
  put32be(chunk, static_cast<uint32_t>(data.size()));
  chunk += type;
  chunk += data;
  // The check covers the type and the data.
  const auto* checked = reinterpret_cast<const Bytef*>(chunk.data() + 4);
  put32be(chunk, static_cast<uint32_t>(crc32(0, checked, static_cast<uInt>(chunk.size() - 4))));
  return chunk;
}

constexpr uint32_t kPNGSide = 16;

// The image header of a kPNGSide x kPNGSide PNG of 8-bit grey.
std::string greyPNGHeader() {
  std::string header;
  put32be(header, kPNGSide);
  put32be(header, kPNGSide);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no interlace
  return header;
}

// Its rows, each a filter byte (none) and black pixels.
std::string blackPNGRows() { return deflatedZeros(uint64_t{kPNGSide} * (kPNGSide + 1)); }

}  // namespace

std::string PNGWithInflatingText(int chunks, int64_t inflatedBytesEach, PNGText kind) {
  const std::string header = greyPNGHeader();
  const std::string pixels = blackPNGRows();
  const std::string text = deflatedRepeats(static_cast<uint64_t>(inflatedBytesEach), 'a');

  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  bytes += pngChunk("IHDR", header);
  for (int i = 0; i < chunks; ++i) {
    // A keyword of its own for each, so that no reader keeps only the last (and without a
    // space, which Qt takes for a description's).
    std::string data = "Comment" + std::to_string(i + 1);
    data += '\0';
    if (kind == PNGText::zTXt) {
      data += '\0';  // deflate
      bytes += pngChunk("zTXt", data + text);
    } else {
      data += std::string("\x01\x00", 2);  // compressed with deflate
      data += std::string("\x00\x00", 2);  // no language, no translated keyword
      bytes += pngChunk("iTXt", data + text);
    }
  }
  bytes += pngChunk("IDAT", pixels);
  return bytes + pngChunk("IEND", "");
}

std::string PNGWithEndlessImageData(int64_t extraBytes) {
  constexpr uInt kPieceBytes = 16 << 20;
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("zlib");
  std::vector<unsigned char> zeros(kPieceBytes, 0);
  std::vector<unsigned char> out(deflateBound(&stream, kPieceBytes) + 64);
  // Each piece flushed to a whole byte: once the window holds zeros only, every further
  // piece of zeros compresses to the same bytes, which are repeated instead of compressed.
  const auto flushed = [&](uInt bytes) {
    stream.next_in = zeros.data();
    stream.avail_in = bytes;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_SYNC_FLUSH) != Z_OK || stream.avail_in != 0) throw std::runtime_error("zlib");
    return std::string(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
  };
  std::string data = flushed(kPNGSide * (kPNGSide + 1));
  data += flushed(kPieceBytes);
  const std::string piece = flushed(kPieceBytes);
  deflateEnd(&stream);
  for (int64_t done = kPieceBytes; done < extraBytes; done += kPieceBytes) data += piece;
  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  bytes += pngChunk("IHDR", greyPNGHeader()) + pngChunk("IDAT", data);
  return bytes + pngChunk("IEND", "");
}

std::string PNGWithOverlongChunk(const char* type, uint32_t claimedBytes) {
  constexpr size_t kHeldBytes = 4096;
  // What the chunk's reader checks first: EXIF's byte order, a text's keyword.
  std::string data = std::string(type) == "eXIf" ? std::string("MM\0*", 4) : std::string("Comment\0", 8);
  data.resize(kHeldBytes, 'a');
  std::string chunk = pngChunk(type, data);
  chunk.replace(0, 4, std::string{static_cast<char>(claimedBytes >> 24), static_cast<char>(claimedBytes >> 16),
                                  static_cast<char>(claimedBytes >> 8), static_cast<char>(claimedBytes)});
  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  bytes += pngChunk("IHDR", greyPNGHeader()) + chunk + pngChunk("IDAT", blackPNGRows());
  return bytes + pngChunk("IEND", "");
}

}  // namespace trickpictures
