#include "pdf/document/PDFDocumentWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "WriterTestFixtures.h"
#include "framework/core/FolderItem.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/Writeable.h"
#include "pdf/document/PDFBufferedStringWriter.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentOutlineNode.h"
#include "pdf/document/PDFWriteEventListener.h"
#include "pdf/foundation/PDFVector.h"
#include "support/PDFLayout.h"
#include "support/PDFReaders.h"
#include "support/ResourceLimit.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace writer_test;
using testsupport::ExpectClassicLayout;
using testsupport::ObjectText;
using testsupport::TemporaryDirectory;

// Takes the first `capacity` bytes; the write that does not fit fails, and so does every
// one after it.
class FullWriteable : public fw::Writeable {
public:
  explicit FullWriteable(size_t capacity) : mCapacity(capacity) {}

  void Write(std::string_view bytes) override {
    if (mError) return;
    const size_t room = mCapacity - Written.size();
    Written.append(bytes.substr(0, room));
    mError = bytes.size() > room;
  }
  void Flush() override {}
  bool WriteError() override { return mError; }

  std::string Written;

private:
  size_t mCapacity;
  bool mError = false;
};

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<fw::Picture> SmallPicture() { return BlockPicture(40, 30, 2, 2); }

class PDFDocumentWriterTest : public ::testing::Test {
protected:
  PDFDocumentWriterTest() : mServices(std::make_unique<TestServices>(mTemporary.Path())) {}

  std::string WriteToString(const std::shared_ptr<PDFDocument>& document,
                            const std::shared_ptr<PDFWriteEventListener>& listener = nullptr) {
    PDFDocumentWriter writer;
    writer.SourceDocument = document;
    std::string text;
    EXPECT_TRUE(writer.WriteToString(text, listener));
    return text;
  }

  TemporaryDirectory mFiles;

private:
  TemporaryDirectory mTemporary;
  fw::SystemServices::Scope mServices;
};

TEST_F(PDFDocumentWriterTest, OneBlankPageIsCatalogPageTreeResourcesContentPageAndInformation) {
  const std::string pdf = WriteToString(BlankPageDocument());

  ExpectClassicLayout(pdf, 7);
  const std::vector<std::pair<int64_t, std::string>> objects{
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [ 5 0 R ] /Count 1 >>"},
      {3, "<< /ProcSet "},
      {4, "<< /Length 0 >>\nstream\nendstream"},
      {5, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R /Resources 3 0 R >>"},
      {6, "<< /CreationDate (D:20261214093005"}};
  for (const auto& [number, text] : objects)
    EXPECT_NE(ObjectText(pdf, number).find(text), std::string::npos) << ObjectText(pdf, number);
  EXPECT_NE(pdf.find("/Root 1 0 R /Info 6 0 R"), std::string::npos);
  // The catalog follows the 15-byte header directly.
  EXPECT_NE(pdf.find("xref\n0 7\n0000000000 65535 f \n0000000015 00000 n \n"), std::string::npos);
}

TEST_F(PDFDocumentWriterTest, OutlineTakesTheDocumentTitleAndKeepsIt) {
  auto titled = BlankPageDocument();
  titled->Title = "Fotos";
  const std::string pdf = WriteToString(titled);

  EXPECT_EQ(titled->Outline->Title, "Fotos");
  // The root and the one top-level item made for the write come before the page's objects.
  ExpectClassicLayout(pdf, 9);
  EXPECT_NE(ObjectText(pdf, 1).find("/Outlines 3 0 R"), std::string::npos) << ObjectText(pdf, 1);
  EXPECT_NE(ObjectText(pdf, 3).find("/Type /Outlines"), std::string::npos) << ObjectText(pdf, 3);
  EXPECT_NE(ObjectText(pdf, 7).find("/Type /Page "), std::string::npos) << ObjectText(pdf, 7);

  const std::string untitled = WriteToString(BlankPageDocument());
  ExpectClassicLayout(untitled, 7);
  EXPECT_EQ(untitled.find("/Outlines"), std::string::npos);
}

// The write uses the document up; a target that cannot take the file turns it away first,
// as a missing folder does, so the same document then goes to a good target whole.
TEST_F(PDFDocumentWriterTest, ATargetThatCannotTakeTheFileLeavesTheDocumentForTheNextWrite) {
  std::filesystem::create_directory(mFiles / "folder.pdf");
  std::filesystem::create_directory_symlink(mFiles / "folder.pdf", mFiles / "link.pdf");
  WriteFile(mFiles / "plain", "a file, not a folder");
  std::filesystem::create_directory(mFiles / "closed");
  std::filesystem::permissions(mFiles / "closed",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::vector<std::string> before = Entries(mFiles.Path());
  struct Case {
    const char* what;
    std::filesystem::path target;
    bool refusedToRoot;
  };
  const Case cases[] = {
      {"a folder", mFiles / "folder.pdf", true},
      {"a link to a folder", mFiles / "link.pdf", true},
      {"a name of 300 bytes", mFiles / (std::string(296, 'n') + ".pdf"), true},
      {"in a missing folder", mFiles / "missing" / "page.pdf", true},
      {"under a plain file", mFiles / "plain" / "page.pdf", true},
      {"on a file system that takes no file", "/proc/page.pdf", true},
      {"in a folder without the right to write", mFiles / "closed" / "page.pdf", false},
  };
  const auto document = OnePictureDocument(SmallPicture(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.refusedToRoot && ::geteuid() == 0) continue;  // root may write anywhere
    PDFDocumentWriter writer;
    writer.SourceDocument = document;
    auto listener = std::make_shared<RecordingListener>();
    EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(c.target), listener));
    EXPECT_TRUE(listener->Failures.empty());
    EXPECT_TRUE(listener->Progress.empty());
    EXPECT_EQ(Entries(mFiles.Path()), before);
    EXPECT_TRUE(std::filesystem::is_empty(mFiles / "closed"));
    EXPECT_FALSE(document->WriteStarted());
  }

  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  ASSERT_TRUE(writer.WriteToFile(fw::FolderItem(mFiles / "page.pdf"), nullptr));
  EXPECT_EQ(ReadFile(mFiles / "page.pdf"), WriteToString(OnePictureDocument(SmallPicture(), 0)));
  testsupport::ExpectReadersAccept(mFiles / "page.pdf");
}

TEST_F(PDFDocumentWriterTest, ProgressIsReportedOncePerElementEvenlySpaced) {
  auto listener = std::make_shared<RecordingListener>();
  WriteToString(BlankPageDocument(), listener);

  // Nine elements: i / 8 after the i-th, counted from 0.
  EXPECT_EQ(listener->Progress, (std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}));
  EXPECT_TRUE(listener->Failures.empty());
}

TEST_F(PDFDocumentWriterTest, StringAndFileHoldTheSameBytes) {
  PDFDocumentWriter toFile;
  toFile.SourceDocument = OnePictureDocument(SmallPicture(), 1);
  const auto target = mFiles / "page.pdf";
  ASSERT_TRUE(toFile.WriteToFile(fw::FolderItem(target), nullptr));

  const std::string text = WriteToString(OnePictureDocument(SmallPicture(), 1));
  EXPECT_EQ(ReadFile(target), text);
  EXPECT_EQ(Entries(mFiles.Path()), std::vector<std::string>{"page.pdf"});
  testsupport::ExpectReadersAccept(target);
}

// --- failures -------------------------------------------------------------------------

std::shared_ptr<PDFDocument> DocumentWithoutPages() { return std::make_shared<PDFDocument>(); }

// A document whose write was cancelled after its pages had entered the write list and
// before their texts were made: the pages are still marked as added.
std::shared_ptr<PDFDocument> CancelledDocument() {
  auto document = OnePictureDocument(SmallPicture(), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  std::string text;
  if (writer.WriteToString(text, std::make_shared<RecordingListener>(1))) return nullptr;
  return document;
}

// A document written to the end: the write emptied its page.
std::shared_ptr<PDFDocument> FinishedDocument() {
  auto document = OnePictureDocument(SmallPicture(), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  std::string text;
  if (!writer.WriteToString(text, nullptr)) return nullptr;
  return document;
}

// A document never written itself, whose second page belongs to a document written before.
std::function<std::shared_ptr<PDFDocument>()> DocumentSharingThePageOf(
    std::function<std::shared_ptr<PDFDocument>()> writtenBefore) {
  return [=] {
    auto document = BlankPageDocument();
    document->AppendPage(fw::Deref(writtenBefore()).Page(0));
    return document;
  };
}

// A page of 100 x 100 units with a picture that has no pixels, at the given format.
std::function<std::shared_ptr<PDFDocument>()> PictureWithoutPixels(int32_t format) {
  return [=] {
    auto document = BlankPageDocument();
    auto image = std::make_shared<PDFPictureImage>(std::make_shared<fw::Picture>(0, 0), 10, 10, 50, 50);
    image->ImageFormat(format);
    document->Page(0)->Append(image);
    return document;
  };
}

// A blank first page and a second page of the given physical size.
std::function<std::shared_ptr<PDFDocument>()> SecondPageOfSize(double width, double height) {
  return [=] {
    auto document = BlankPageDocument();
    document->AppendPage(std::make_shared<PDFPage>(width, height, 0, 0, 0, 0));
    return document;
  };
}

// A blank second page of 100 x 100 whose left margin is `margin`: the content stream would
// move its drawing that far.
std::function<std::shared_ptr<PDFDocument>()> SecondPageWithLeftMargin(double margin) {
  return [=] {
    auto document = BlankPageDocument();
    auto page = std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0);
    page->MarginLeft(margin);
    document->AppendPage(page);
    return document;
  };
}

// An outline whose root (top-level item) or whose nested item points to a page that
// belongs to no document.
std::function<std::shared_ptr<PDFDocument>()> OutlineTargetOutside(bool atRoot) {
  return [=] {
    auto document = BlankPageDocument();
    document->Title = "Fotos";
    const auto strayPage = std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0);
    auto chapter = std::make_shared<PDFDocumentOutlineNode>("Kapitel", document->Page(0));
    document->Outline->Append(chapter);
    if (atRoot) {
      document->Outline->TargetPage = strayPage;
    } else {
      chapter->Append(std::make_shared<PDFDocumentOutlineNode>("Abschnitt", strayPage));
    }
    return document;
  };
}

// Keeps its own page list, past the check of the document's.
class DocumentListingPagesTwice : public PDFDocument {
public:
  void AppendPage(const std::shared_ptr<PDFPage>& page) override { mPages.push_back(page); }
};

// Blank pages 1 and 2, then page 2 again: the page tree would name it twice.
std::shared_ptr<PDFDocument> PageListedTwice() {
  auto document = std::make_shared<DocumentListingPagesTwice>();
  const auto page = std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0);
  document->AppendPage(std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0));
  document->AppendPage(page);
  document->AppendPage(page);
  return document;
}

// A picture on a blank page, placed with whatever `place` sets.
std::function<std::shared_ptr<PDFDocument>()> PictureWithPlacement(std::function<void(PDFPictureImage&)> place) {
  return [=] {
    auto document = BlankPageDocument();
    auto image = PlacedPicture(SmallPicture(), 10, 10, 0);
    place(*image);
    document->Page(0)->Append(image);
    return document;
  };
}

// A page 100 units high with an outline item "Kapitel" at the position, hung below the root
// or one level deeper.
std::function<std::shared_ptr<PDFDocument>()> OutlineItemAt(double x, double y, bool nested = false) {
  return [=] {
    auto document = BlankPageDocument();
    document->Title = "Fotos";
    auto item = std::make_shared<PDFDocumentOutlineNode>("Kapitel", document->Page(0));
    item->PositionOnPage = PDFVector::Make(x, y);
    if (nested) {
      auto chapter = std::make_shared<PDFDocumentOutlineNode>("Teil", document->Page(0));
      chapter->Append(item);
      document->Outline->Append(chapter);
    } else {
      document->Outline->Append(item);
    }
    return document;
  };
}

const Failure kNoPixelsFailure{16, "The picture has no pixels."};
const Failure kOutlinePositionFailure{20,
                                      "The outline node \"Kapitel\" has a position that is not finite or too large."};
const Failure kPlacementFailure{20, "The placement of a picture has a number that is not finite or too large."};
const Failure kSecondPageSizeFailure{17, "Page 2 has no valid size."};

struct FileFailureCase {
  std::string name;
  std::function<std::shared_ptr<PDFDocument>()> document;  // none: no SourceDocument
  std::filesystem::path target;                            // inside the test folder
  size_t cancelAtCall;
  std::vector<Failure> failures;
  size_t progressCalls;
};

void PrintTo(const FileFailureCase& c, std::ostream* out) { *out << c.name; }

class WriteToFileFailureTest : public PDFDocumentWriterTest, public ::testing::WithParamInterface<FileFailureCase> {};

// Whatever goes wrong, the file that stood there is kept and nothing else is left behind.
TEST_P(WriteToFileFailureTest, AnswersFalseAndLeavesTheFolderAsItWas) {
  const FileFailureCase& c = GetParam();
  WriteFile(mFiles / "page.pdf", "the earlier file");
  WriteFile(mFiles / "plain", "a file, not a folder");
  const std::vector<std::string> before = Entries(mFiles.Path());

  PDFDocumentWriter writer;
  writer.SourceDocument = c.document ? c.document() : nullptr;
  auto listener = std::make_shared<RecordingListener>(c.cancelAtCall);

  EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(mFiles / c.target), listener));
  EXPECT_EQ(listener->Failures, c.failures);
  EXPECT_EQ(listener->Progress.size(), c.progressCalls);
  EXPECT_EQ(ReadFile(mFiles / "page.pdf"), "the earlier file");
  EXPECT_EQ(Entries(mFiles.Path()), before);
}

const auto pictureDocument = [](int32_t format, int32_t colorSpace) {
  return [=] { return OnePictureDocument(SmallPicture(), format, colorSpace); };
};

INSTANTIATE_TEST_SUITE_P(
    PDFWriter, WriteToFileFailureTest,
    ::testing::Values(
        FileFailureCase{"NoSourceDocument", nullptr, "page.pdf", 0, {}, 0},
        FileFailureCase{"FolderMissing", BlankPageDocument, "missing/page.pdf", 0, {}, 0},
        FileFailureCase{"FolderIsAFile", BlankPageDocument, "plain/page.pdf", 0, {}, 0},
        FileFailureCase{"CancelAfterHeader", BlankPageDocument, "page.pdf", 1, {}, 1},
        FileFailureCase{"CancelAfterTrailer", BlankPageDocument, "page.pdf", 9, {}, 9},
        // Readers refuse a page tree that counts no page.
        FileFailureCase{"NoPages", DocumentWithoutPages, "page.pdf", 0, {kNoPagesFailure}, 0},
        // header, catalog, page tree, resources: the image is the fifth element.
        FileFailureCase{"ImageFormat2", pictureDocument(2, 0), "page.pdf", 0, {{9, "Invalid image format 2."}}, 4},
        FileFailureCase{"ColorSpace2", pictureDocument(0, 2), "page.pdf", 0, {{11, "Invalid colorspace 2."}}, 4},
        // CMYK would be declared over RGB samples.
        FileFailureCase{"ColorSpace1", pictureDocument(1, 1), "page.pdf", 0, {{11, "Invalid colorspace 1."}}, 4},
        FileFailureCase{"DocumentWrittenBefore", CancelledDocument, "page.pdf", 0, {kWrittenBeforeFailure}, 0},
        FileFailureCase{"PageOfACancelledDocument", DocumentSharingThePageOf(CancelledDocument), "page.pdf", 0,
                        {kWrittenBeforeFailure}, 0},
        FileFailureCase{"PageOfAFinishedDocument", DocumentSharingThePageOf(FinishedDocument), "page.pdf", 0,
                        {kWrittenBeforeFailure}, 0},
        // Readers refuse an image of 0 x 0 samples.
        FileFailureCase{"RawPictureWithoutPixels", PictureWithoutPixels(0), "page.pdf", 0, {kNoPixelsFailure}, 0},
        FileFailureCase{"JPEGPictureWithoutPixels", PictureWithoutPixels(1), "page.pdf", 0, {kNoPixelsFailure}, 0},
        // A MediaBox must enclose an area.
        FileFailureCase{"PageWidth0", SecondPageOfSize(0, 100), "page.pdf", 0, {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageHeightNegative", SecondPageOfSize(100, -20), "page.pdf", 0, {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageWidthNaN", SecondPageOfSize(std::nan(""), 100), "page.pdf", 0,
                        {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageHeightInfinite", SecondPageOfSize(100, HUGE_VAL), "page.pdf", 0,
                        {kSecondPageSizeFailure}, 0},
        // Readers would take another number: Ghostscript reads 1e19 as 1981284352, mupdf
        // 2147483648 as -2147483648.
        FileFailureCase{"PageWidth1e19", SecondPageOfSize(1e19, 100), "page.pdf", 0, {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageHeightPast32Bits", SecondPageOfSize(100, 2147483648.0), "page.pdf", 0,
                        {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageWidthBarelyPast32Bits", SecondPageOfSize(2147483647.5, 100), "page.pdf", 0,
                        {kSecondPageSizeFailure}, 0},
        FileFailureCase{"PageMarginPast32Bits", SecondPageWithLeftMargin(3e9), "page.pdf", 0,
                        {kSecondPageSizeFailure}, 0},
        // Its destination would name object 0, which no file has.
        FileFailureCase{"OutlineRootTargetOutside", OutlineTargetOutside(true), "page.pdf", 0,
                        {{18, "The outline node \"Fotos\" points to a page that is not in the document."}}, 0},
        FileFailureCase{"OutlineItemTargetOutside", OutlineTargetOutside(false), "page.pdf", 0,
                        {{18, "The outline node \"Abschnitt\" points to a page that is not in the document."}}, 0},
        FileFailureCase{"PageListedTwice", PageListedTwice, "page.pdf", 0, {{19, "Page 3 is page 2 again."}}, 0},
        // Written as zeros, these would draw the picture nowhere or somewhere else.
        FileFailureCase{"PictureLeftNaN", PictureWithPlacement([](PDFPictureImage& i) { i.Left(std::nan("")); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        FileFailureCase{"PictureTopInfinite", PictureWithPlacement([](PDFPictureImage& i) { i.Top(-HUGE_VAL); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        FileFailureCase{"PictureWidthInfinite",
                        PictureWithPlacement([](PDFPictureImage& i) { i.DisplayWidth(HUGE_VAL); }), "page.pdf", 0,
                        {kPlacementFailure}, 0},
        FileFailureCase{"PictureRotationNaN",
                        PictureWithPlacement([](PDFPictureImage& i) { i.Rotation(std::nan("")); }), "page.pdf", 0,
                        {kPlacementFailure}, 0},
        FileFailureCase{"PictureScaleInfinite",
                        PictureWithPlacement([](PDFPictureImage& i) { i.Scale(PDFVector::Make(HUGE_VAL, 1)); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        FileFailureCase{"PicturePivotNaN", PictureWithPlacement([](PDFPictureImage& i) {
                          i.Rotation(1);
                          i.PointOfRotation(PDFVector::Make(std::nan(""), 0));
                        }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        // Beyond what readers take, these would draw the picture somewhere else.
        FileFailureCase{"PictureLeft1e19", PictureWithPlacement([](PDFPictureImage& i) { i.Left(1e19); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        FileFailureCase{"PictureTopPast32Bits", PictureWithPlacement([](PDFPictureImage& i) { i.Top(-3e9); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        FileFailureCase{"PictureWidthPast32Bits",
                        PictureWithPlacement([](PDFPictureImage& i) { i.DisplayWidth(2147483648.0); }), "page.pdf",
                        0, {kPlacementFailure}, 0},
        FileFailureCase{"PictureScaledPast32Bits",
                        PictureWithPlacement([](PDFPictureImage& i) { i.Scale(PDFVector::Make(-1e9, 1)); }),
                        "page.pdf", 0, {kPlacementFailure}, 0},
        // An outline item's destination would show another place: qpdf refuses 1e19 and a
        // 300-digit number, mupdf and Ghostscript wrap what passes 32 bits.
        FileFailureCase{"OutlinePositionY1e10", OutlineItemAt(10, 1e10), "page.pdf", 0, {kOutlinePositionFailure}, 0},
        FileFailureCase{"OutlinePositionY1e19", OutlineItemAt(10, 1e19), "page.pdf", 0, {kOutlinePositionFailure}, 0},
        FileFailureCase{"OutlinePositionY1e300", OutlineItemAt(10, 1e300), "page.pdf", 0, {kOutlinePositionFailure},
                        0},
        FileFailureCase{"OutlinePositionXNegative1e19", OutlineItemAt(-1e19, 10), "page.pdf", 0,
                        {kOutlinePositionFailure}, 0},
        // y is written from the page's bottom: 100 + 2147483600 passes 32 bits.
        FileFailureCase{"OutlinePositionPast32BitsFromTheBottom", OutlineItemAt(10, -2147483600.0), "page.pdf", 0,
                        {kOutlinePositionFailure}, 0},
        FileFailureCase{"OutlinePositionXNaN", OutlineItemAt(std::nan(""), 10), "page.pdf", 0,
                        {kOutlinePositionFailure}, 0},
        FileFailureCase{"OutlinePositionYInfinite", OutlineItemAt(10, HUGE_VAL), "page.pdf", 0,
                        {kOutlinePositionFailure}, 0},
        FileFailureCase{"OutlinePositionOfANestedItem", OutlineItemAt(10, 1e19, true), "page.pdf", 0,
                        {kOutlinePositionFailure}, 0},
        // Beside the folders that cannot be created or entered: the rename would fail only
        // after the last byte.
        FileFailureCase{"NameOf300Bytes", BlankPageDocument, std::string(296, 'n') + ".pdf", 0, {}, 0}),
    [](const ::testing::TestParamInfo<FileFailureCase>& info) { return info.param.name; });

// Up to the largest number readers take, an item's position is written as it is; the root's
// own position is never written, so no number of it can refuse the write.
TEST_F(PDFDocumentWriterTest, OutlinePositionsReadersTakeAreWritten) {
  auto document = BlankPageDocument();
  document->Title = "Fotos";
  const auto page = document->Page(0);
  document->Outline->TargetPage = page;
  document->Outline->PositionOnPage = PDFVector::Make(1e300, std::nan(""));
  const std::pair<double, double> positions[] = {{2147483647.0, 100.0 - 2147483647.0},
                                                 {-2147483647.0, 100.0 + 2147483647.0}};
  for (const auto& [x, y] : positions) {
    auto item = std::make_shared<PDFDocumentOutlineNode>("Kapitel", page);
    item->PositionOnPage = PDFVector::Make(x, y);
    document->Outline->Append(item);
  }
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  auto listener = std::make_shared<RecordingListener>();
  ASSERT_TRUE(writer.WriteToFile(fw::FolderItem(mFiles / "page.pdf"), listener));
  EXPECT_TRUE(listener->Failures.empty());
  const std::string pdf = ReadFile(mFiles / "page.pdf");
  EXPECT_NE(pdf.find("/XYZ 0 100 0 ]"), std::string::npos) << "the top-level item";
  EXPECT_NE(pdf.find("/XYZ 2147483647 2147483647 0 ]"), std::string::npos);
  EXPECT_NE(pdf.find("/XYZ -2147483647 -2147483647 0 ]"), std::string::npos);
  testsupport::ExpectReadersAccept(mFiles / "page.pdf");
}

// However the document came to have no pages, the write is refused before the first byte.
TEST_F(PDFDocumentWriterTest, DocumentWithoutPagesIsRefusedBeforeAnythingIsWritten) {
  const auto allPagesRemoved = [] {
    auto document = BlankPageDocument();
    document->RemovePage(0);
    return document;
  };
  const auto titledWithOutline = [] {
    auto document = std::make_shared<PDFDocument>();
    document->Title = "Fotos";
    document->Outline->Append(std::make_shared<PDFDocumentOutlineNode>("Kapitel", nullptr));
    return document;
  };
  const std::vector<std::pair<std::string, std::function<std::shared_ptr<PDFDocument>()>>> documents{
      {"new", DocumentWithoutPages}, {"all pages removed", allPagesRemoved}, {"title and outline", titledWithOutline}};
  for (const auto& [name, makeDocument] : documents) {
    SCOPED_TRACE(name);
    PDFDocumentWriter writer;
    writer.SourceDocument = makeDocument();
    PDFBufferedStringWriter target;
    auto listener = std::make_shared<RecordingListener>();

    EXPECT_FALSE(writer.WriteDocument(&target, listener));
    EXPECT_EQ(listener->Failures, std::vector<Failure>{kNoPagesFailure});
    EXPECT_TRUE(listener->Progress.empty());
    EXPECT_EQ(target.DataString(), "");
  }
}

// A write empties the pages' content lists, so a document is written once. However its
// first write ended, the second is refused before anything is written.
TEST_F(PDFDocumentWriterTest, SecondWriteIsRefusedAndKeepsTheFileOfTheFirst) {
  struct FirstWrite {
    std::string name;
    size_t cancelAtCall;  // 0: the write is finished
    bool pageStillMarked;
  };
  // The one-picture document has ten elements; a cancel at the tenth comes after the page's
  // text was made, so only the document remembers the write.
  const std::vector<FirstWrite> firstWrites{
      {"Finished", 0, false}, {"CancelledAfterHeader", 1, true}, {"CancelledAfterTrailer", 10, false}};
  const std::string wholeFile = WriteToString(OnePictureDocument(SmallPicture(), 0));
  for (const FirstWrite& first : firstWrites) {
    SCOPED_TRACE(first.name);
    const auto target = mFiles / (first.name + ".pdf");
    WriteFile(target, "the earlier file");
    const auto document = OnePictureDocument(SmallPicture(), 0);
    PDFDocumentWriter firstWriter;
    firstWriter.SourceDocument = document;
    const auto firstListener = std::make_shared<RecordingListener>(first.cancelAtCall);
    EXPECT_EQ(firstWriter.WriteToFile(fw::FolderItem(target), firstListener), first.cancelAtCall == 0);
    EXPECT_EQ(document->Page(0)->AlreadyAdded(), first.pageStillMarked);
    const std::string firstFile = first.cancelAtCall == 0 ? wholeFile : "the earlier file";
    ASSERT_EQ(ReadFile(target), firstFile);
    const std::vector<std::string> entriesBefore = Entries(mFiles.Path());

    PDFDocumentWriter secondWriter;
    secondWriter.SourceDocument = document;
    auto listener = std::make_shared<RecordingListener>();
    EXPECT_FALSE(secondWriter.WriteToFile(fw::FolderItem(target), listener));
    EXPECT_EQ(listener->Failures, std::vector<Failure>{kWrittenBeforeFailure});
    EXPECT_TRUE(listener->Progress.empty());
    EXPECT_EQ(ReadFile(target), firstFile);
    EXPECT_EQ(Entries(mFiles.Path()), entriesBefore);
  }
}

TEST_F(PDFDocumentWriterTest, WriteDocumentWithoutTargetBuildsNothing) {
  auto document = OnePictureDocument(SmallPicture(), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  auto listener = std::make_shared<RecordingListener>();

  EXPECT_FALSE(writer.WriteDocument(nullptr, listener));
  EXPECT_TRUE(listener->Progress.empty());
  EXPECT_TRUE(listener->Failures.empty());
  // Nothing was marked or emptied: the document is still written whole afterwards.
  EXPECT_NE(WriteToString(document).find("/Subtype /Image"), std::string::npos);
}

TEST_F(PDFDocumentWriterTest, WriteErrorStopsTheWriteWithoutAFailureReport) {
  const std::string whole = WriteToString(BlankPageDocument());
  // capacity -> elements written completely before the one that did not fit
  const std::vector<std::pair<size_t, size_t>> cases{{0, 0}, {15, 1}, {100, 2}, {whole.size() - 1, 8}};
  for (const auto& [capacity, written] : cases) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    PDFDocumentWriter writer;
    writer.SourceDocument = BlankPageDocument();
    FullWriteable target(capacity);
    auto listener = std::make_shared<RecordingListener>();

    EXPECT_FALSE(writer.WriteDocument(&target, listener));
    EXPECT_EQ(listener->Progress.size(), written);
    EXPECT_TRUE(listener->Failures.empty());
    EXPECT_EQ(target.Written, whole.substr(0, capacity));
  }
}

// A file's last bytes reach the system only as it is closed: what the system answered then
// reaches the caller too. A document refused for what it holds has no such answer.
TEST_F(PDFDocumentWriterTest, AFileTheSystemRefusedGivesTheSystemsErrorNumber) {
  const std::string whole = WriteToString(BlankPageDocument());
  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  {
    testsupport::ResourceLimit limit(RLIMIT_FSIZE, whole.size() - 1);
    EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(mFiles / "page.pdf"), nullptr));
  }
  EXPECT_EQ(writer.FileErrorNumber(), EFBIG);
  EXPECT_TRUE(Entries(mFiles.Path()).empty());

  PDFDocumentWriter refused;
  refused.SourceDocument = DocumentWithoutPages();
  EXPECT_FALSE(refused.WriteToFile(fw::FolderItem(mFiles / "page.pdf"), nullptr));
  EXPECT_EQ(refused.FileErrorNumber(), 0);
}

TEST_F(PDFDocumentWriterTest, WriteToStringKeepsTheCallersTextOnFailure) {
  struct StringFailureCase {
    std::string name;
    std::shared_ptr<PDFDocument> document;
    size_t cancelAtCall;
    std::vector<Failure> failures;
  };
  const std::vector<StringFailureCase> cases{
      {"ImageFormatError", OnePictureDocument(SmallPicture(), 2), 0, {{9, "Invalid image format 2."}}},
      {"CancelHalfWay", BlankPageDocument(), 3, {}},
      {"NoPages", DocumentWithoutPages(), 0, {kNoPagesFailure}},
      {"WrittenBefore", CancelledDocument(), 0, {kWrittenBeforeFailure}},
      {"NoSourceDocument", nullptr, 0, {}}};
  for (const StringFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PDFDocumentWriter writer;
    writer.SourceDocument = c.document;
    std::string text = "kept";
    auto listener = std::make_shared<RecordingListener>(c.cancelAtCall);
    EXPECT_FALSE(writer.WriteToString(text, listener));
    EXPECT_EQ(listener->Failures, c.failures);
    EXPECT_EQ(text, "kept");
  }
}

TEST_F(PDFDocumentWriterTest, FailureWithoutListenerAnswersFalse) {
  PDFDocumentWriter writer;
  writer.SourceDocument = OnePictureDocument(SmallPicture(), 2);
  std::string text;
  EXPECT_FALSE(writer.WriteToString(text, nullptr));
}

TEST_F(PDFDocumentWriterTest, OtherErrorsPassToTheCallerAndKeepTheFile) {
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(nullptr);
  WriteFile(mFiles / "page.pdf", "the earlier file");
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  auto listener = std::make_shared<RecordingListener>();

  EXPECT_THROW(writer.WriteToFile(fw::FolderItem(mFiles / "page.pdf"), listener), fw::NilObjectException);
  EXPECT_TRUE(listener->Failures.empty());
  EXPECT_EQ(Entries(mFiles.Path()), std::vector<std::string>{"page.pdf"});
  EXPECT_EQ(ReadFile(mFiles / "page.pdf"), "the earlier file");
}

// Throws something other than a PDF error at the first write.
class ThrowingWriteable : public fw::Writeable {
public:
  void Write(std::string_view) override { throw std::runtime_error("device gone"); }
  void Flush() override {}
  bool WriteError() override { return false; }
};

// The image and its XObject refer to each other during a write; however the write ends,
// that cycle is broken and the image goes with its document.
TEST_F(PDFDocumentWriterTest, ImagesAreFreedWithTheirDocumentHoweverTheWriteEnds) {
  struct WayOut {
    std::string name;
    int32_t format;
    size_t cancelAtCall;
    std::function<std::unique_ptr<fw::Writeable>()> target;
  };
  const auto collector = [] { return std::make_unique<PDFBufferedStringWriter>(); };
  const std::vector<WayOut> ways{
      {"Success", 1, 0, collector},
      {"Cancel", 0, 2, collector},
      {"ImageFormatError", 5, 0, collector},
      {"WriteError", 0, 0, [] { return std::make_unique<FullWriteable>(200); }},
      {"OtherException", 0, 0, [] { return std::make_unique<ThrowingWriteable>(); }}};
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    std::weak_ptr<PDFPage> page;
    std::weak_ptr<PDFImage> image;
    {
      auto document = OnePictureDocument(SmallPicture(), way.format);
      page = document->Page(0);
      image = std::dynamic_pointer_cast<PDFImage>(document->Page(0)->Item(0));
      PDFDocumentWriter writer;
      writer.SourceDocument = document;
      const auto target = way.target();
      try {
        EXPECT_EQ(writer.WriteDocument(target.get(), std::make_shared<RecordingListener>(way.cancelAtCall)),
                  way.name == "Success");
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(way.name, "OtherException") << e.what();
      }
    }
    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(image.expired());
  }
}

// --- targets that are not plain files ------------------------------------------------

std::filesystem::file_type KindOf(const std::filesystem::path& path) {
  return std::filesystem::symlink_status(path).type();
}

struct LinkCase {
  std::string name;
  // link (below the test folder) -> the text it holds, relative to the link's own folder
  std::vector<std::pair<std::string, std::string>> links;
  bool namedFileExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkTargetTest : public PDFDocumentWriterTest, public ::testing::WithParamInterface<LinkCase> {};

// Writing through a link updates the file it names, in that file's own folder; the links
// stay as they were and nothing else is left behind.
TEST_P(LinkTargetTest, WritesTheNamedFileAndKeepsTheLinks) {
  const LinkCase& c = GetParam();
  const auto named = mFiles / "real" / "page.pdf";
  std::filesystem::create_directory(mFiles / "real");
  if (c.namedFileExists) WriteFile(named, "the earlier file");
  for (const auto& [link, text] : c.links) std::filesystem::create_symlink(text, mFiles / link);
  const std::vector<std::string> entriesBefore = Entries(mFiles.Path());

  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  EXPECT_TRUE(writer.WriteToFile(fw::FolderItem(mFiles / c.links.front().first), nullptr));

  for (const auto& [link, text] : c.links) {
    EXPECT_EQ(KindOf(mFiles / link), std::filesystem::file_type::symlink) << link;
    EXPECT_EQ(std::filesystem::read_symlink(mFiles / link), text) << link;
  }
  EXPECT_EQ(KindOf(named), std::filesystem::file_type::regular);
  EXPECT_EQ(ReadFile(named), WriteToString(BlankPageDocument()));
  EXPECT_EQ(Entries(mFiles.Path()), entriesBefore);
  std::vector<std::string> inRealFolder{"page.pdf"};
  for (const auto& [link, text] : c.links)
    if (link.starts_with("real/")) inRealFolder.push_back(link.substr(5));
  std::sort(inRealFolder.begin(), inRealFolder.end());
  EXPECT_EQ(Entries(mFiles / "real"), inRealFolder);
  testsupport::ExpectReadersAccept(named);
}

INSTANTIATE_TEST_SUITE_P(
    PDFWriter, LinkTargetTest,
    ::testing::Values(LinkCase{"LinkToAFile", {{"link.pdf", "real/page.pdf"}}, true},
                      LinkCase{"LinkToALinkInAnotherFolder",
                               {{"link.pdf", "real/hop.pdf"}, {"real/hop.pdf", "page.pdf"}},
                               true},
                      // The named file is made, as any program writing through the link would.
                      LinkCase{"DanglingLink", {{"link.pdf", "real/page.pdf"}}, false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(PDFDocumentWriterTest, LinksThatLeadInACircleAreRefused) {
  std::filesystem::create_symlink("b.pdf", mFiles / "a.pdf");
  std::filesystem::create_symlink("a.pdf", mFiles / "b.pdf");
  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(mFiles / "a.pdf"), nullptr));
  EXPECT_EQ(Entries(mFiles.Path()), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_EQ(std::filesystem::read_symlink(mFiles / "a.pdf"), "b.pdf");
}

// A FIFO is somebody's pipe: the file goes into it, and the FIFO stays.
TEST_F(PDFDocumentWriterTest, FIFOWithAReaderGetsTheFileStraightThrough) {
  const auto fifo = mFiles / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The file is far smaller than the pipe's buffer, so it is read after the write.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  EXPECT_TRUE(writer.WriteToFile(fw::FolderItem(fifo), nullptr));

  std::string received;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<size_t>(got));
  ::close(reader);
  EXPECT_EQ(received, WriteToString(BlankPageDocument()));
  EXPECT_EQ(KindOf(fifo), std::filesystem::file_type::fifo);
  EXPECT_EQ(Entries(mFiles.Path()), std::vector<std::string>{"pipe.pdf"});
}

// Nobody would ever read it, and waiting for a reader would hang the program.
TEST_F(PDFDocumentWriterTest, FIFOWithoutAReaderIsRefusedAtOnceAndKept) {
  const auto fifo = mFiles / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(fifo), nullptr));
  EXPECT_EQ(KindOf(fifo), std::filesystem::file_type::fifo);
  EXPECT_EQ(Entries(mFiles.Path()), std::vector<std::string>{"pipe.pdf"});
}

// Device nodes made in the test folder, with the numbers of the system's null and full
// devices: the bytes go to the device, whose answer counts, and the node stays.
TEST_F(PDFDocumentWriterTest, CharacterDevicesAreWrittenThroughAndKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a device node";
  struct DeviceCase {
    std::string name;
    unsigned minor;
    bool written;
  };
  for (const DeviceCase& c : {DeviceCase{"null", 3, true}, DeviceCase{"full", 7, false}}) {
    SCOPED_TRACE(c.name);
    const auto device = mFiles / c.name;
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, c.minor)), 0) << std::strerror(errno);
    PDFDocumentWriter writer;
    writer.SourceDocument = BlankPageDocument();
    EXPECT_EQ(writer.WriteToFile(fw::FolderItem(device), nullptr), c.written);
    EXPECT_EQ(KindOf(device), std::filesystem::file_type::character);
    struct stat status {};
    ASSERT_EQ(::stat(device.c_str(), &status), 0);
    EXPECT_EQ(status.st_rdev, makedev(1, c.minor));
  }
  EXPECT_EQ(Entries(mFiles.Path()), (std::vector<std::string>{"full", "null"}));
}

// A socket or a block device cannot take a file, and replacing it would break its owner.
TEST_F(PDFDocumentWriterTest, SocketIsRefusedAndKept) {
  const auto socketPath = mFiles / "socket.pdf";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = BlankPageDocument();
  EXPECT_FALSE(writer.WriteToFile(fw::FolderItem(socketPath), nullptr));
  EXPECT_EQ(KindOf(socketPath), std::filesystem::file_type::socket);
  EXPECT_EQ(Entries(mFiles.Path()), std::vector<std::string>{"socket.pdf"});
  ::close(listening);
}

}  // namespace
