/*
 * Tests PNGWithoutTexts, a readable device over a PNG's bytes that passes on every chunk up to and
 * including IEND except tEXt, zTXt and iTXt, and reports the filtered length as its size. Small
 * PNGs are assembled by hand from chunks. They are read back in pieces with a seek to the start,
 * fed to Qt's image reader and cut short to check refusal. A file of huge compressed texts is
 * opened through Picture while peak allocation is measured.
 */
#include "framework/media/PNGWithoutTexts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/media/AllocationPeak.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "framework/media/TrickPictures.h"
#include "support/TemporaryDirectory.h"

namespace {

using fw::PNGWithoutTexts;

constexpr int64_t kMiB = int64_t{1} << 20;

// Four bytes, most significant first, the order PNG uses for lengths and sizes.
std::string bigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string chunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                          static_cast<uInt>(typed.size()));
  return bigEndian(static_cast<uint32_t>(data.size())) + typed + bigEndian(static_cast<uint32_t>(crc));
}

// Compresses into a buffer of compressBound's worst-case size, then trims it to the length
// compress wrote back.
std::string deflated(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  packed.resize(size);
  return packed;
}

// A 3 x 2 grey PNG whose pixels are 0, 80, 160 / 240, 40, 120, with the chunks `before`
// and `after` its image data.
std::string png(const std::string& before, const std::string& after) {
  // Width 3 and height 2, followed by the five one-byte fields that complete the 13-byte header.
  const std::string header = bigEndian(3) + bigEndian(2) + std::string("\x08\x00\x00\x00\x00", 5);
  // Each of the two rows is a filter byte followed by its three samples.
  const std::string rows("\x00\x00\x50\xA0\x00\xF0\x28\x78", 8);
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + before + chunk("IDAT", deflated(rows)) +
         after + chunk("IEND", "");
}

// One chunk of each text kind; the zTXt's text is deflated, as that chunk kind stores it.
const std::string kTexts = chunk("tEXt", std::string("Title\0A", 7)) +
                           chunk("zTXt", std::string("Comment\0\0", 9) + deflated("some words")) +
                           chunk("iTXt", std::string("Author\0\0\0\0\0B", 12));
const std::string kTime = chunk("tIME", std::string("\x07\xEA\x0C\x0F\x0C\x00\x00", 7));
// A chunk type the view has no rule for, which must pass through byte for byte.
const std::string kPrivate = chunk("prVW", "kept as it is");

// The bytes the view hands on, read `piece` bytes at a time; the first 20 or more twice,
// after a seek back to the start.
std::string readInPieces(PNGWithoutTexts& view, qint64 piece) {
  std::string bytes;
  // Only the first pass seeks back, so the loop ends on the second pass's empty read.
  bool again = true;
  for (;;) {
    const QByteArray got = view.read(piece);
    if (got.isEmpty()) break;
    bytes.append(got.constData(), static_cast<size_t>(got.size()));
    // The reread checks that a seek to 0 restarts the filtering from the file's start rather than
    // continuing where the first pass stopped.
    if (again && bytes.size() >= 20) {
      EXPECT_TRUE(view.seek(0));
      bytes.clear();
      again = false;
    }
  }
  return bytes;
}

TEST(PNGWithoutTexts, HandsOnEveryChunkButTheTextsUpToTheEnd) {
  // Texts lie both before and after the image data, and bytes follow IEND; the expected stream
  // drops all of them.
  const std::string file = png(kTexts + kTime + kPrivate, kTexts) + "after the end";
  const std::string expected = png(kTime + kPrivate, "");
  // Pieces of 1, 5, 8 and 13 bytes split chunks at differing points, while 4096 takes the file in
  // one read.
  for (const qint64 piece : {1, 5, 8, 13, 4096}) {
    auto view = PNGWithoutTexts::Open(file);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), static_cast<qint64>(expected.size()));
    EXPECT_EQ(readInPieces(*view, piece), expected) << "read " << piece << " bytes at a time";
  }
}

// Qt's reader finds the texts in the file, none through the view, and the same pixels.
TEST(PNGWithoutTexts, GivesQtsReaderThePictureWithoutItsTexts) {
  const std::string file = png(kTexts, kTexts);
  QByteArray whole(file.data(), static_cast<qsizetype>(file.size()));
  QBuffer buffer(&whole);
  buffer.open(QIODevice::ReadOnly);
  QImageReader withTexts(&buffer, "png");
  // Qt reports three distinct keys from the file's texts.
  EXPECT_EQ(withTexts.textKeys().size(), 3);
  const QImage expected = withTexts.read();
  ASSERT_EQ(expected.size(), QSize(3, 2));

  auto view = PNGWithoutTexts::Open(file);
  ASSERT_NE(view, nullptr);
  // The view serves as Qt's device, so Qt sees only the filtered bytes.
  QImageReader reader(view.get(), "png");
  EXPECT_EQ(reader.size(), QSize(3, 2));
  EXPECT_TRUE(reader.textKeys().isEmpty());
  EXPECT_EQ(reader.read(), expected);
}

TEST(PNGWithoutTexts, RefusesAFileWhoseChunksRunPastItsEnd) {
  const std::string file = png(kTexts, "");
  EXPECT_NE(PNGWithoutTexts::Open(file), nullptr);
  EXPECT_EQ(PNGWithoutTexts::Open("GIF89a"), nullptr);
  // Cuts at the bare signature, inside the header, just before IEND and inside IEND's CRC.
  for (const size_t cut : {size_t{8}, size_t{20}, file.size() - 12, file.size() - 1})
    EXPECT_EQ(PNGWithoutTexts::Open(std::string_view(file).substr(0, cut)), nullptr) << cut;
}

// Texts inflating to 8 MB each, which Qt's reader took into strings several times over:
// the picture is read as if they were not there.
TEST(PNGWithoutTexts, AFileOfHugeTextsIsReadAsTheSmallPictureItHolds) {
  testsupport::TemporaryDirectory folder;
  const auto path = folder / "texts.png";
  encodedpictures::WriteFile(path, trickpictures::PNGWithInflatingText(12, 7'990'000, trickpictures::PNGText::zTXt));
  // Peak allocation is measured from here, across the whole open and decode.
  allocationpeak::Start();
  const auto picture = fw::Picture::Open(fw::FolderItem(path));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 16);
  // The limit lies below one text's inflated size, so no text can have been held inflated whole.
  EXPECT_LT(allocationpeak::Peak(), 4 * kMiB);
}

}  // namespace
