// Whole files as real readers see them: qpdf, poppler (pdfinfo, pdftoppm, pdfimages) and
// mutool read every file written here.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WriterTestFixtures.h"
#include "framework/core/FolderItem.h"
#include "framework/media/Graphics.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFDocumentWriter.h"
#include "pdf/foundation/PDFVector.h"
#include "support/PDFLayout.h"
#include "support/PDFReaders.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace writer_test;
using testsupport::ExpectClassicLayout;
using testsupport::ExpectReadersAccept;
using testsupport::ObjectText;
using testsupport::RunProgram;
using testsupport::TemporaryDirectory;

// The rows of `pdfimages -list` below its header: page, num, type, width, height, ...,
// object number at column 10.
std::vector<std::vector<std::string>> ImageList(const std::filesystem::path& file) {
  const auto listing = RunProgram("pdfimages", {"-list", file.string()});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(listing.out);
  std::string line;
  bool pastHeader = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("-----")) {
      pastHeader = true;
      continue;
    }
    if (!pastHeader) continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    rows.push_back(row);
  }
  return rows;
}

int ColorDistance(QRgb got, fw::Color want) {
  return std::abs(qRed(got) - want.Red) + std::abs(qGreen(got) - want.Green) + std::abs(qBlue(got) - want.Blue);
}

const fw::Color kPaper{255, 255, 255};

class PDFFileReadersTest : public ::testing::Test {
protected:
  PDFFileReadersTest() {
    auto services = std::make_unique<TestServices>(mTemporary.Path());
    mServices = services.get();
    mScope = std::make_unique<fw::SystemServices::Scope>(std::move(services));
  }

  std::filesystem::path Write(const std::shared_ptr<PDFDocument>& document, const std::string& name) {
    const auto path = mFiles / name;
    PDFDocumentWriter writer;
    writer.SourceDocument = document;
    EXPECT_TRUE(writer.WriteToFile(fw::FolderItem(path), nullptr));
    return path;
  }

  // Page `page` (from 1) rendered by poppler at the resolution, one pixel per 72/dpi units.
  QImage Render(const std::filesystem::path& file, int page, int dpi) {
    const auto prefix = mFiles / ("render-" + std::to_string(page));
    const auto result = RunProgram("pdftoppm", {"-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                                                std::to_string(page), "-singlefile", file.string(), prefix.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    return QImage(QString::fromStdString(prefix.string() + ".ppm"));
  }

  TemporaryDirectory mFiles;
  TemporaryDirectory mTemporary;
  TestServices* mServices = nullptr;

private:
  std::unique_ptr<fw::SystemServices::Scope> mScope;
};

// Poppler and mutool refuse a page tree that counts no page, so no such file is made.
TEST_F(PDFFileReadersTest, DocumentWithoutPagesIsRefusedAndNoFileAppears) {
  const auto path = mFiles / "empty.pdf";
  PDFDocumentWriter writer;
  writer.SourceDocument = std::make_shared<PDFDocument>();
  auto listener = std::make_shared<RecordingListener>();

  EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(path), listener));
  EXPECT_EQ(listener->Failures, std::vector<Failure>{kNoPagesFailure});
  EXPECT_TRUE(std::filesystem::is_empty(mFiles.Path()));
}

TEST_F(PDFFileReadersTest, OneBlankPageIsTheSmallestFileEveryReaderOpens) {
  const auto file = Write(BlankPageDocument(), "blank.pdf");

  ExpectClassicLayout(ReadFile(file), 7);
  ExpectReadersAccept(file);
  const auto info = RunProgram("pdfinfo", {file.string()});
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page size:       100 x 100 pts\n"), std::string::npos) << info.out;
  const auto mutoolInfo = RunProgram("mutool", {"info", file.string()});
  EXPECT_EQ(mutoolInfo.exitCode, 0) << mutoolInfo.err;
  EXPECT_NE(mutoolInfo.out.find("Pages: 1\n"), std::string::npos) << mutoolInfo.out;

  const QImage rendered = Render(file, 1, 72);
  ASSERT_EQ(rendered.size(), QSize(100, 100));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {50, 50}, {99, 99}})
    EXPECT_EQ(ColorDistance(rendered.pixel(x, y), kPaper), 0) << x << ", " << y;
}

TEST_F(PDFFileReadersTest, PageWindowFile) {
  constexpr int32_t kColumns = 4, kRows = 6;
  const auto picture = BlockPicture(1680, 2376, kColumns, kRows);
  const auto file = Write(PageWindowDocument(picture), "Seite.pdf");
  const std::string pdf = ReadFile(file);

  ExpectReadersAccept(file);
  ExpectClassicLayout(pdf, 8);
  EXPECT_NE(ObjectText(pdf, 1).find("/Type /Catalog"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 2).find("/Type /Pages"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 3).find("/XObject << /XObj0 4 0 R >>"), std::string::npos) << ObjectText(pdf, 3);
  const std::string image = ObjectText(pdf, 4);
  EXPECT_NE(image.find("/Subtype /Image /Width 1680 /Height 2376 "), std::string::npos) << image.substr(0, 200);
  EXPECT_NE(image.find("/Filter /DCTDecode"), std::string::npos) << image.substr(0, 200);
  EXPECT_NE(ObjectText(pdf, 5).find("stream\nq 1680 0 0 2376 10 -10 cm /XObj0 Do Q\nendstream"), std::string::npos)
      << ObjectText(pdf, 5);
  EXPECT_NE(ObjectText(pdf, 6).find("/Type /Page "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 7).find("/CreationDate"), std::string::npos);
  EXPECT_NE(pdf.find("/Size 8 /Root 1 0 R /Info 7 0 R"), std::string::npos);

  // The temporary JPEG was made where the services said, and is gone.
  EXPECT_GE(mServices->TemporaryFolderRequests, 1);
  EXPECT_TRUE(std::filesystem::is_empty(mTemporary.Path()));

  const auto images = ImageList(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][3], "1680");
  EXPECT_EQ(images[0][4], "2376");
  EXPECT_EQ(images[0][8], "jpeg");

  // At 18 dpi a pixel covers 4 x 4 units; the picture starts 10 units right and down.
  const QImage rendered = Render(file, 1, 18);
  ASSERT_EQ(rendered.size(), QSize(420, 594));
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      const int32_t x = (column * 1680 + 1680 / 2) / kColumns;
      const int32_t y = (row * 2376 + 2376 / 2) / kRows;
      EXPECT_LE(
          ColorDistance(rendered.pixel((x + 10) / 4, (y + 10) / 4), BlockColor(1680, 2376, kColumns, kRows, x, y)), 30)
          << "block " << column << ", " << row;
    }
  }
  EXPECT_EQ(ColorDistance(rendered.pixel(1, 100), kPaper), 0) << "the 10 units left of the picture stay white";
}

TEST_F(PDFFileReadersTest, OutlineAndInformationStrings) {
  auto document = std::make_shared<PDFDocument>();
  document->Title = "Seite (\xC4\x8D) \\ 1";
  document->Author = "Ana \xC4\x8Cop";
  document->Subject = "Fotos (Juli)";
  document->Keywords = "Reise, Br\xC3\xBC" "cke";
  document->CreatorApp = "Bildseite";
  document->ProducerApp = "Bildseite PDF";
  for (int i = 0; i < 3; ++i) document->AppendPage(std::make_shared<PDFPage>(200, 300, 0, 0, 0, 0));
  auto day = std::make_shared<PDFDocumentOutlineNode>("Tag 1 \\ (Morgen)", document->Page(0));
  day->Append(std::make_shared<PDFDocumentOutlineNode>("Br\xC3\xBC" "cke \xC4\x8D", document->Page(1)));
  document->Outline->Append(day);
  document->Outline->Append(std::make_shared<PDFDocumentOutlineNode>("(Abend)", document->Page(2)));

  const auto file = Write(document, "outline.pdf");
  ExpectReadersAccept(file);

  const auto info = RunProgram("pdfinfo", {file.string()});
  for (const std::string line : {"Title:           Seite (\xC4\x8D) \\ 1", "Author:          Ana \xC4\x8Cop",
                                 "Subject:         Fotos (Juli)", "Keywords:        Reise, Br\xC3\xBC" "cke",
                                 "Creator:         Bildseite", "Producer:        Bildseite PDF", "Pages:           3"})
    EXPECT_NE(info.out.find(line + "\n"), std::string::npos) << line << "\n" << info.out;

  // One top-level item with the document's title, holding the tree in order.
  const auto outline = RunProgram("mutool", {"show", file.string(), "outline"});
  EXPECT_EQ(outline.exitCode, 0) << outline.err;
  // mutool doubles the backslash.
  const std::vector<std::string> expected{"\t\"Seite (\xC4\x8D) \\\\ 1\"", "\t\t\"Tag 1 \\\\ (Morgen)\"\t#page=1",
                                          "\t\t\t\"Br\xC3\xBC" "cke \xC4\x8D\"\t#page=2", "\t\t\"(Abend)\"\t#page=3"};
  size_t from = 0;
  for (const std::string& item : expected) {
    const size_t at = outline.out.find(item, from);
    EXPECT_NE(at, std::string::npos) << item << "\n" << outline.out;
    if (at != std::string::npos) from = at;
  }

  const auto json = RunProgram("qpdf", {"--json", "--json-key=outlines", file.string()});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  for (const std::string title : {"\"title\": \"Tag 1 \\\\ (Morgen)\"", "\"title\": \"Br\xC3\xBC" "cke \xC4\x8D\"",
                                  "\"title\": \"(Abend)\""})
    EXPECT_NE(json.out.find(title), std::string::npos) << title << "\n" << json.out;
}

TEST_F(PDFFileReadersTest, RawSamplesAreReadBackExactly) {
  constexpr int32_t kColumns = 3, kRows = 2;
  const auto picture = BlockPicture(60, 40, kColumns, kRows);
  const auto file = Write(OnePictureDocument(picture, 0), "raw.pdf");
  ExpectReadersAccept(file);

  const auto images = ImageList(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][8], "image");  // no filter

  // The image as poppler decodes it, every pixel.
  const auto prefix = mFiles / "extracted";
  const auto extracted = RunProgram("pdfimages", {file.string(), prefix.string()});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
  const QImage samples(QString::fromStdString(prefix.string() + "-000.ppm"));
  ASSERT_EQ(samples.size(), QSize(60, 40));
  int wrong = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x)
      if (ColorDistance(samples.pixel(x, y), BlockColor(60, 40, kColumns, kRows, x, y)) != 0) ++wrong;
  EXPECT_EQ(wrong, 0);

  // Drawn on the page, one pixel per unit; poppler blends only where two blocks meet.
  const QImage rendered = Render(file, 1, 72);
  ASSERT_EQ(rendered.size(), QSize(60, 40));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {30, 10}, {50, 10}, {10, 30}, {50, 30}})
    EXPECT_EQ(ColorDistance(rendered.pixel(x, y), BlockColor(60, 40, kColumns, kRows, x, y)), 0) << x << ", " << y;
}

TEST_F(PDFFileReadersTest, JPEGThatCannotBeMadeIsWrittenAsRawSamples) {
  fw::SystemServices::Scope noTemporaryFolder(std::make_unique<TestServices>(""));
  const auto picture = BlockPicture(60, 40, 3, 2);
  const auto file = Write(OnePictureDocument(picture, 1), "fallback.pdf");
  ExpectReadersAccept(file);

  const auto images = ImageList(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][8], "image");
  const QImage rendered = Render(file, 1, 72);
  ASSERT_EQ(rendered.size(), QSize(60, 40));
  EXPECT_EQ(ColorDistance(rendered.pixel(50, 30), BlockColor(60, 40, 3, 2, 50, 30)), 0);
}

// A caller may put a picture of any of Qt's pixel layouts on a page; the image declares
// RGB, so a grey picture's JPEG data must hold three components as well.
TEST_F(PDFFileReadersTest, GreyPictureIsWrittenAsRGBJPEG) {
  constexpr uint8_t kDark = 40, kLight = 210;
  QImage grey(60, 40, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) {
    std::memset(grey.scanLine(y), kDark, 30);
    std::memset(grey.scanLine(y) + 30, kLight, 30);
  }
  auto picture = std::make_shared<fw::Picture>(60, 40);
  picture->Image() = grey;
  const auto file = Write(OnePictureDocument(picture, 1), "grey.pdf");
  ExpectReadersAccept(file);

  const auto images = ImageList(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0][8], "jpeg");
  const QImage rendered = Render(file, 1, 72);
  ASSERT_EQ(rendered.size(), QSize(60, 40));
  for (const auto& [x, y, level] : std::vector<std::tuple<int, int, uint8_t>>{{10, 20, kDark}, {48, 20, kLight}})
    EXPECT_LE(ColorDistance(rendered.pixel(x, y), fw::Color{level, level, level}), 12) << x << ", " << y;
}

TEST_F(PDFFileReadersTest, OnePictureTwiceOnAPageIsStoredOnce) {
  const auto picture = BlockPicture(40, 40, 2, 2);
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(100, 60, 0, 0, 0, 0);
  page->Append(PlacedPicture(picture, 5, 10, 1));
  page->Append(PlacedPicture(picture, 55, 10, 1));
  document->AppendPage(page);

  const auto file = Write(document, "twice.pdf");
  ExpectReadersAccept(file);

  const auto images = ImageList(file);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0][10], images[1][10]) << "both drawings name one image object";
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(pdf.find("/Subtype /Image"), pdf.rfind("/Subtype /Image"));

  const QImage rendered = Render(file, 1, 72);
  for (const int left : {5, 55}) {
    EXPECT_LE(ColorDistance(rendered.pixel(left + 10, 20), kPalette[0]), 30) << left;
    EXPECT_LE(ColorDistance(rendered.pixel(left + 30, 40), kPalette[3]), 30) << left;
  }
}

TEST_F(PDFFileReadersTest, RotatedAndScaledPictures) {
  // Quadrants: red, green / blue, yellow.
  const auto picture = BlockPicture(80, 40, 2, 2);
  auto document = std::make_shared<PDFDocument>();

  // A quarter turn counter-clockwise about its centre (100, 100), and half the size about
  // the same point: it stands 20 wide and 40 high around the centre, its top edge on the
  // left.
  auto turned = PlacedPicture(picture, 60, 80, 0);
  turned->Rotation(std::numbers::pi / 2);
  turned->Scale(PDFVector::Make(0.5, 0.5));
  turned->PointOfScale(PDFVector::Make(100, 100));
  auto turnedPage = std::make_shared<PDFPage>(200, 200, 0, 0, 0, 0);
  turnedPage->Append(turned);
  document->AppendPage(turnedPage);

  // Scaled by (2, 0.5) about its top left corner (20, 30): 160 wide, 20 high.
  auto stretched = PlacedPicture(picture, 20, 30, 0);
  stretched->Scale(PDFVector::Make(2, 0.5));
  auto stretchedPage = std::make_shared<PDFPage>(200, 200, 0, 0, 0, 0);
  stretchedPage->Append(stretched);
  document->AppendPage(stretchedPage);

  const auto file = Write(document, "turned.pdf");
  ExpectReadersAccept(file);

  struct Probe {
    int page, x, y;
    fw::Color color;
  };
  const std::vector<Probe> probes{
      {1, 95, 90, kPalette[1]},  {1, 105, 90, kPalette[3]}, {1, 95, 110, kPalette[0]}, {1, 105, 110, kPalette[2]},
      {1, 100, 75, kPaper},      {1, 85, 100, kPaper},      {1, 70, 90, kPaper},       {2, 60, 35, kPalette[0]},
      {2, 140, 35, kPalette[1]}, {2, 60, 45, kPalette[2]},  {2, 140, 45, kPalette[3]}, {2, 60, 60, kPaper},
      {2, 185, 35, kPaper}};
  // Two pixels per unit.
  const QImage pages[] = {Render(file, 1, 144), Render(file, 2, 144)};
  for (const Probe& probe : probes) {
    const QImage& rendered = pages[probe.page - 1];
    ASSERT_EQ(rendered.size(), QSize(400, 400));
    EXPECT_LE(ColorDistance(rendered.pixel(2 * probe.x, 2 * probe.y), probe.color), 30)
        << "page " << probe.page << " at " << probe.x << ", " << probe.y;
  }
}

// A second entry of a page would make the page tree name it twice, which qpdf reports as
// damage; the document turns it away, and its file lists the page once.
TEST_F(PDFFileReadersTest, APageAppendedTwiceIsListedOnce) {
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0);
  page->Append(PlacedPicture(BlockPicture(20, 20, 1, 1), 0, 0, 0));
  document->AppendPage(page);
  EXPECT_THROW(document->AppendPage(page), PDFDocumentException);

  const auto file = Write(document, "appended-twice.pdf");

  ExpectReadersAccept(file);
  const auto check = RunProgram("qpdf", {"--check", file.string()});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.err.find("more than once"), std::string::npos) << check.err;
  const auto info = RunProgram("pdfinfo", {file.string()});
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

// Sixty pictures of their own colour, each drawn twice: every cell shows its own picture,
// so each drawing names the image of its own picture, whether it made it or shares it.
TEST_F(PDFFileReadersTest, ManyPicturesOnOnePageEachShowTheirOwnImage) {
  constexpr int kPictures = 60, kColumns = 20, kCell = 10;
  const auto colorOf = [](int i) {
    return fw::Color{static_cast<uint8_t>(i * 4), static_cast<uint8_t>(250 - i * 4), static_cast<uint8_t>(i * 37)};
  };
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(kColumns * kCell, 6 * kCell, 0, 0, 0, 0);
  std::vector<std::shared_ptr<fw::Picture>> pictures;
  for (int i = 0; i < kPictures; ++i) {
    auto picture = std::make_shared<fw::Picture>(2, 2);
    fw::Graphics graphics = picture->Graphics();
    graphics.ForeColor(colorOf(i));
    graphics.FillRect(0, 0, 2, 2);
    pictures.push_back(picture);
  }
  const auto cell = [&](int i, int firstRow) {
    return std::make_shared<PDFPictureImage>(pictures[static_cast<size_t>(i)], (i % kColumns) * kCell,
                                             (firstRow + i / kColumns) * kCell, kCell, kCell);
  };
  for (int i = 0; i < kPictures; ++i) page->Append(cell(i, 0));
  for (int i = kPictures - 1; i >= 0; --i) page->Append(cell(i, 3));
  document->AppendPage(page);

  const auto file = Write(document, "many.pdf");
  ExpectReadersAccept(file);
  const QImage rendered = Render(file, 1, 72);
  ASSERT_EQ(rendered.size(), QSize(kColumns * kCell, 6 * kCell));
  for (int i = 0; i < kPictures; ++i) {
    for (const int firstRow : {0, 3}) {
      const int x = (i % kColumns) * kCell + kCell / 2;
      const int y = (firstRow + i / kColumns) * kCell + kCell / 2;
      EXPECT_LE(ColorDistance(rendered.pixel(x, y), colorOf(i)), 3) << "picture " << i << " in row " << y / kCell;
    }
  }
}

// The largest numbers the writer lets through are read back as written. Past them, mupdf and
// Ghostscript read a number's integer part in 32 bits (2147483648 as -2147483648), so the
// writer refuses those (see the writer's failure table).
TEST_F(PDFFileReadersTest, NumbersAtTheReadersLimitAreReadAsWritten) {
  constexpr double kLimit = 2147483647;
  auto widePage = std::make_shared<PDFDocument>();
  widePage->AppendPage(std::make_shared<PDFPage>(kLimit, 100, 0, 0, 0, 0));
  const auto wideFile = Write(widePage, "wide.pdf");
  testsupport::ExpectQpdfAndMutoolAccept(wideFile);
  const auto info = RunProgram("pdfinfo", {wideFile.string()});
  EXPECT_NE(info.out.find("Page size:       2.14748e+09 x 100 pts\n"), std::string::npos) << info.out;
  // mupdf reads reals as floats: the limit comes back as 2147483648, not wrapped below 0.
  const auto pages = RunProgram("mutool", {"pages", wideFile.string()});
  EXPECT_NE(pages.out.find(R"(<MediaBox l="0" b="0" r="2147483)"), std::string::npos) << pages.out;

  // A page whose margins move its drawing 2147483008 units to the left, holding a picture
  // placed 2147483136 units to the right: both numbers are exact in a float, so every reader
  // draws the picture from x 128 to 192. (Readers draw nothing of a picture that is itself
  // some 2^31 device pixels wide, poppler saying "Bogus memory allocation size": large
  // numbers are checked where they only move a picture of ordinary size.)
  auto crossing = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(256, 100, 0, 0, 0, 0);
  page->MarginLeft(-2147483008.0);
  page->MarginRight(2147483008.0);
  page->Append(std::make_shared<PDFPictureImage>(BlockPicture(4, 4, 1, 1), 2147483136.0, 0, 64, 100));
  crossing->AppendPage(page);
  const auto file = Write(crossing, "crossing.pdf");
  ExpectReadersAccept(file);
  testsupport::ExpectGhostscriptAccepts(file);

  const auto mupdfFile = mFiles / "crossing-mupdf.ppm";
  const auto mupdf = RunProgram("mutool", {"draw", "-q", "-r", "72", "-o", mupdfFile.string(), file.string()});
  EXPECT_EQ(mupdf.exitCode, 0) << mupdf.err;
  const auto gsFile = mFiles / "crossing-gs.ppm";
  const auto gs = RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw", "-r72",
                                    "-sOutputFile=" + gsFile.string(), file.string()});
  EXPECT_EQ(gs.exitCode, 0) << gs.err;
  const std::vector<std::pair<std::string, QImage>> renders{
      {"poppler", Render(file, 1, 72)},
      {"mupdf", QImage(QString::fromStdString(mupdfFile.string()))},
      {"Ghostscript", QImage(QString::fromStdString(gsFile.string()))}};
  for (const auto& [reader, rendered] : renders) {
    SCOPED_TRACE(reader);
    ASSERT_EQ(rendered.size(), QSize(256, 100));
    for (const int x : {132, 160, 188}) EXPECT_LE(ColorDistance(rendered.pixel(x, 50), kPalette[0]), 30) << x;
    for (const int x : {2, 124, 196, 253}) EXPECT_EQ(ColorDistance(rendered.pixel(x, 50), kPaper), 0) << x;
  }
}

}  // namespace
