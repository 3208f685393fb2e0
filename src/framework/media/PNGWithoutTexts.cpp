#include "framework/media/PNGWithoutTexts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/core/ByteReader.h"
#include "framework/media/PNGFormat.h"

namespace fw {

namespace {

bool isText(std::string_view type) {
  return type == png::kText || type == png::kCompressedText || type == png::kInternationalText;
}

struct Chunk {
  std::string_view type;
  // The whole chunk: its length, type, data and check sum.
  uint64_t length;
};

// The chunk at `at`; nothing where its head or its data and check sum run past the bytes.
std::optional<Chunk> chunkAt(const ByteReader& file, uint64_t at) {
  const auto length = file.UnsignedAt(at, 4, ByteReader::Order::Big);
  const auto type = file.BytesAt(at + 4, 4);
  if (!length || !type) return std::nullopt;
  const uint64_t whole = uint64_t{*length} + png::kChunkFrame;
  if (!file.Fits(at, whole)) return std::nullopt;
  return Chunk{*type, whole};
}

}  // namespace

std::unique_ptr<PNGWithoutTexts> PNGWithoutTexts::Open(std::string_view bytes) {
  const ByteReader file(bytes);
  if (bytes.substr(0, png::kSignature.size()) != png::kSignature) return nullptr;
  uint64_t at = png::kSignature.size();
  qint64 size = static_cast<qint64>(at);
  for (;;) {
    const auto chunk = chunkAt(file, at);
    if (!chunk) return nullptr;
    if (!isText(chunk->type)) size += static_cast<qint64>(chunk->length);
    if (chunk->type == png::kImageEnd) break;
    at += chunk->length;
  }
  std::unique_ptr<PNGWithoutTexts> view(new PNGWithoutTexts(bytes, size));
  // Unbuffered: Qt's own buffer would copy what the decoder reads once more.
  view->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  return view;
}

PNGWithoutTexts::PNGWithoutTexts(std::string_view bytes, qint64 size)
    : mBytes(bytes), mSize(size), mPieceLength(png::kSignature.size()) {}

void PNGWithoutTexts::moveTo(qint64 position) {
  if (position < mPieceInView) {
    mPieceInFile = 0;
    mPieceInView = 0;
    mPieceLength = png::kSignature.size();
  }
  const ByteReader file(mBytes);
  // Open walked every chunk up to the end one, and the view ends with it.
  while (position >= mPieceInView + static_cast<qint64>(mPieceLength)) {
    mPieceInView += static_cast<qint64>(mPieceLength);
    uint64_t at = mPieceInFile + mPieceLength;
    auto chunk = chunkAt(file, at);
    while (isText(chunk->type)) {
      at += chunk->length;
      chunk = chunkAt(file, at);
    }
    mPieceInFile = at;
    mPieceLength = chunk->length;
  }
}

qint64 PNGWithoutTexts::readData(char* data, qint64 maxSize) {
  qint64 position = pos();
  qint64 done = 0;
  while (done < maxSize && position < mSize) {
    moveTo(position);
    const qint64 intoPiece = position - mPieceInView;
    const qint64 count = std::min(maxSize - done, static_cast<qint64>(mPieceLength) - intoPiece);
    std::memcpy(data + done, mBytes.data() + mPieceInFile + static_cast<uint64_t>(intoPiece),
                static_cast<size_t>(count));
    done += count;
    position += count;
  }
  return done;
}

qint64 PNGWithoutTexts::writeData(const char* /*data*/, qint64 /*maxSize*/) { return -1; }

}  // namespace fw
