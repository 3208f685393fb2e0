#include "framework/media/SmoothScaler.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fw {

namespace {

#if defined(__SSE2__)

// Qt's box filter in fixed point: a source position in 16.16, pixel weights out of 1 << 14.
constexpr int kWeightBits = 14;
constexpr int kFullWeight = 1 << kWeightBits;
constexpr int kPositionBits = 16;
constexpr int64_t kPositionFraction = (int64_t{1} << kPositionBits) - 1;
// The per-row sums lose this many bits before they are weighted again down the column.
constexpr int kRowSumShift = 4;
constexpr int kResultShift = 24;

// Along one direction, for every destination pixel: its first source pixel, the weight of
// that pixel, and the weight of each following whole one; the last takes what is left.
struct Span {
  int32_t first;
  int32_t firstWeight;
  int32_t weight;
};

// Answers false when a span would reach past the source; Qt's tables never do for a
// shrink, and such a size is left to Qt.
bool spans(int32_t source, int32_t destination, std::vector<Span>& out) {
  out.resize(static_cast<size_t>(destination));
  const int64_t step = (int64_t{source} << kPositionBits) / destination;
  const int32_t weight = static_cast<int32_t>(
      ((int64_t{destination} << kWeightBits) + source - 1) / source);
  int64_t position = 0;
  for (Span& span : out) {
    span.first = static_cast<int32_t>(position >> kPositionBits);
    span.firstWeight = static_cast<int32_t>(
        (((kPositionFraction + 1) - (position & kPositionFraction)) * weight) >> kPositionBits);
    span.weight = weight;
    int64_t last = span.first + 1;
    for (int32_t left = kFullWeight - span.firstWeight; left > weight; left -= weight) ++last;
    if (last >= source) return false;
    position += step;
  }
  return true;
}

// The four channels of a pixel in 32-bit lanes, each times the weight (below 1 << 15).
inline __m128i weighted(uint32_t pixel, int32_t weight) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes =
      _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
  return _mm_madd_epi16(lanes, _mm_set1_epi32(weight));
}

// The weighted sum of a span of one source row.
inline __m128i rowSum(const uint32_t* pixel, const Span& span) {
  __m128i sum = weighted(*pixel, span.firstWeight);
  int32_t left = kFullWeight - span.firstWeight;
  const __m128i pairWeight = _mm_set1_epi16(static_cast<short>(span.weight));
  const __m128i zero = _mm_setzero_si128();
  // Two whole pixels at a time: their channels interleaved, so one multiply-add sums both.
  while (left > 2 * span.weight) {
    __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + 1)), zero);
    two = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(two, pairWeight));
    pixel += 2;
    left -= 2 * span.weight;
  }
  if (left > span.weight) {
    ++pixel;
    sum = _mm_add_epi32(sum, weighted(*pixel, span.weight));
    left -= span.weight;
  }
  ++pixel;
  return _mm_add_epi32(sum, weighted(*pixel, left));
}

struct Channels {
  uint32_t blue = 0, green = 0, red = 0;

  void add(__m128i rowLanes, int32_t weight) {
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), rowLanes);
    const auto w = static_cast<uint32_t>(weight);
    blue += (static_cast<uint32_t>(lanes[0]) >> kRowSumShift) * w;
    green += (static_cast<uint32_t>(lanes[1]) >> kRowSumShift) * w;
    red += (static_cast<uint32_t>(lanes[2]) >> kRowSumShift) * w;
  }
};

QImage shrink(const QImage& image, const std::vector<Span>& across, const std::vector<Span>& down) {
  QImage result(static_cast<int>(across.size()), static_cast<int>(down.size()), QImage::Format_RGB32);
  if (result.isNull()) return result;
  const auto rowLength = static_cast<int64_t>(image.bytesPerLine() / 4);
  const auto* pixels = reinterpret_cast<const uint32_t*>(image.constBits());
  for (size_t y = 0; y < down.size(); ++y) {
    const Span& rows = down[y];
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(static_cast<int>(y)));
    for (size_t x = 0; x < across.size(); ++x) {
      const Span& columns = across[x];
      const uint32_t* row = pixels + rows.first * rowLength + columns.first;
      Channels sum;
      sum.add(rowSum(row, columns), rows.firstWeight);
      int32_t left = kFullWeight - rows.firstWeight;
      for (; left > rows.weight; left -= rows.weight) {
        row += rowLength;
        sum.add(rowSum(row, columns), rows.weight);
      }
      row += rowLength;
      sum.add(rowSum(row, columns), left);
      out[x] = qRgb(static_cast<int>(sum.red >> kResultShift), static_cast<int>(sum.green >> kResultShift),
                    static_cast<int>(sum.blue >> kResultShift));
    }
  }
  return result;
}

#endif

// Qt's bilinear enlargement: for every destination pixel along one direction, the source
// pixel at or before its centre and the weight, out of 256, of the one after it.
struct Step {
  int32_t first;
  int32_t weight;
};

std::vector<Step> steps(int32_t source, int32_t destination) {
  std::vector<Step> out(static_cast<size_t>(destination));
  const int64_t step = (int64_t{source} << 16) / destination;
  // Centres meet centres: the first destination pixel lies half a step before the first
  // source pixel's centre.
  int64_t position = 0x8000 * int64_t{source} / destination - 0x8000;
  for (Step& s : out) {
    const int64_t pixel = position >> 16;
    s.first = static_cast<int32_t>(std::max<int64_t>(0, pixel));
    // Before the first centre and from the last one on the edge pixel stands alone.
    s.weight = pixel < 0 || pixel >= source - 1 ? 0 : static_cast<int32_t>((position >> 8) & 0xff);
    position += step;
  }
  return out;
}

// Each channel of a and b mixed, b taking weight / 256, truncated as Qt does.
inline uint32_t mix(uint32_t a, uint32_t b, int32_t weight) {
  const auto w = static_cast<uint32_t>(weight);
  const uint32_t rest = 256 - w;
  const uint32_t evenChannels = (((a & 0xff00ffu) * rest + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
  const uint32_t oddChannels = (((a >> 8) & 0xff00ffu) * rest + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
  return evenChannels | oddChannels;
}

// Four pixels, down first and then across, each step truncated: the order and rounding of
// Qt's own four-pixel mix.
inline uint32_t mixFour(const uint32_t* top, const uint32_t* bottom, int32_t across, int32_t down) {
  return mix(mix(top[0], bottom[0], down), mix(top[1], bottom[1], down), across);
}

QImage grow(const QImage& image, const std::vector<Step>& across, const std::vector<Step>& down) {
  QImage result(static_cast<int>(across.size()), static_cast<int>(down.size()), QImage::Format_RGB32);
  if (result.isNull()) return result;
  const auto rowLength = static_cast<int64_t>(image.bytesPerLine() / 4);
  const auto* pixels = reinterpret_cast<const uint32_t*>(image.constBits());
  for (size_t y = 0; y < down.size(); ++y) {
    const Step& rows = down[y];
    const uint32_t* top = pixels + rows.first * rowLength;
    auto* out = reinterpret_cast<uint32_t*>(result.scanLine(static_cast<int>(y)));
    for (size_t x = 0; x < across.size(); ++x) {
      const Step& columns = across[x];
      const uint32_t* pixel = top + columns.first;
      if (rows.weight > 0) {
        out[x] = columns.weight > 0 ? mixFour(pixel, pixel + rowLength, columns.weight, rows.weight)
                                    : mix(pixel[0], pixel[rowLength], rows.weight);
      } else {
        out[x] = columns.weight > 0 ? mix(pixel[0], pixel[1], columns.weight) : pixel[0];
      }
    }
  }
  return result;
}

}  // namespace

QImage SmoothScaler::Scaled(const QImage& image, QSize size) {
#if defined(__SSE2__)
  const bool shrinksBoth = size.width() > 0 && size.height() > 0 && size.width() < image.width() &&
                           size.height() < image.height();
  if (shrinksBoth && image.format() == QImage::Format_RGB32) {
    std::vector<Span> across;
    std::vector<Span> down;
    if (spans(image.width(), size.width(), across) && spans(image.height(), size.height(), down))
      return shrink(image, across, down);
  }
#endif
  const bool growsBoth = size.width() >= image.width() && size.height() >= image.height() &&
                         size != image.size();
  if (growsBoth && image.format() == QImage::Format_RGB32 && !image.isNull())
    return grow(image, steps(image.width(), size.width()), steps(image.height(), size.height()));
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace fw
