#include "pdf/document/PDFDocumentWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/PDFLayout.h"
#include "support/PDFReaders.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace writer_test;
using testsupport::ExpectClassicLayout;
using testsupport::ObjectText;
using testsupport::TemporaryDirectory;

class RecordingListener : public PDFWriteEventListener {
public:
  // Answers true (cancel) at that call of WriteProgress, counted from 1; 0 never cancels.
  explicit RecordingListener(size_t cancelAtCall = 0) : mCancelAtCall(cancelAtCall) {}

  bool WriteProgress(double fraction) override {
    Progress.push_back(fraction);
    return Progress.size() == mCancelAtCall;
  }
  void WriteFailed(const PDFDocumentException& e) override { Failures.emplace_back(e.ErrorNumber(), e.Message()); }

  std::vector<double> Progress;
  std::vector<std::pair<int32_t, std::string>> Failures;

private:
  size_t mCancelAtCall;
};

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

TEST_F(PDFDocumentWriterTest, DocumentWithoutPagesHasCatalogPageTreeAndInformation) {
  const std::string pdf = WriteToString(std::make_shared<PDFDocument>());

  ExpectClassicLayout(pdf, 4);
  EXPECT_NE(ObjectText(pdf, 1).find("/Type /Catalog"), std::string::npos) << ObjectText(pdf, 1);
  EXPECT_EQ(ObjectText(pdf, 1).find("/Outlines"), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 2).find("/Type /Pages"), std::string::npos) << ObjectText(pdf, 2);
  EXPECT_NE(ObjectText(pdf, 2).find("/Count 0"), std::string::npos) << ObjectText(pdf, 2);
  EXPECT_NE(ObjectText(pdf, 3).find("/CreationDate (D:20261214093005"), std::string::npos) << ObjectText(pdf, 3);
  EXPECT_NE(pdf.find("/Root 1 0 R /Info 3 0 R"), std::string::npos);
  // The catalog follows the 15-byte header directly.
  EXPECT_NE(pdf.find("xref\n0 4\n0000000000 65535 f \n0000000015 00000 n \n"), std::string::npos);
}

TEST_F(PDFDocumentWriterTest, OutlineTakesTheDocumentTitleAndKeepsIt) {
  auto titled = std::make_shared<PDFDocument>();
  titled->Title = "Fotos";
  const std::string pdf = WriteToString(titled);

  EXPECT_EQ(titled->Outline->Title, "Fotos");
  // The root and the one top-level item made for the write.
  ExpectClassicLayout(pdf, 6);
  EXPECT_NE(ObjectText(pdf, 1).find("/Outlines 3 0 R"), std::string::npos) << ObjectText(pdf, 1);
  EXPECT_NE(ObjectText(pdf, 3).find("/Type /Outlines"), std::string::npos) << ObjectText(pdf, 3);

  const std::string untitled = WriteToString(std::make_shared<PDFDocument>());
  EXPECT_EQ(untitled.find("/Outlines"), std::string::npos);
}

TEST_F(PDFDocumentWriterTest, PageAppendedTwiceIsWrittenOnceAndListedTwice) {
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0);
  document->AppendPage(page);
  document->AppendPage(page);

  const std::string pdf = WriteToString(document);

  // catalog, page tree, resources, content stream, page, information
  ExpectClassicLayout(pdf, 7);
  EXPECT_NE(ObjectText(pdf, 2).find("/Kids [ 5 0 R 5 0 R ]"), std::string::npos) << ObjectText(pdf, 2);
  EXPECT_NE(ObjectText(pdf, 2).find("/Count 2"), std::string::npos) << ObjectText(pdf, 2);
  EXPECT_NE(ObjectText(pdf, 5).find("/Type /Page "), std::string::npos) << ObjectText(pdf, 5);
}

TEST_F(PDFDocumentWriterTest, ProgressIsReportedOncePerElementEvenlySpaced) {
  auto listener = std::make_shared<RecordingListener>();
  WriteToString(std::make_shared<PDFDocument>(), listener);

  EXPECT_EQ(listener->Progress, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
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

std::shared_ptr<PDFDocument> EmptyDocument() { return std::make_shared<PDFDocument>(); }

// A document whose write was cancelled after its pages had entered the write list.
std::shared_ptr<PDFDocument> CancelledDocument() {
  auto document = OnePictureDocument(SmallPicture(), 0);
  PDFDocumentWriter writer;
  writer.SourceDocument = document;
  std::string text;
  if (writer.WriteToString(text, std::make_shared<RecordingListener>(1))) return nullptr;
  return document;
}

struct FileFailureCase {
  std::string name;
  std::function<std::shared_ptr<PDFDocument>()> document;  // none: no SourceDocument
  std::filesystem::path target;                            // inside the test folder
  size_t cancelAtCall;
  std::vector<std::pair<int32_t, std::string>> failures;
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
        FileFailureCase{"FolderMissing", EmptyDocument, "missing/page.pdf", 0, {}, 0},
        FileFailureCase{"FolderIsAFile", EmptyDocument, "plain/page.pdf", 0, {}, 0},
        FileFailureCase{"CancelAfterHeader", EmptyDocument, "page.pdf", 1, {}, 1},
        FileFailureCase{"CancelAfterTrailer", EmptyDocument, "page.pdf", 6, {}, 6},
        // header, catalog, page tree, resources: the image is the fifth element.
        FileFailureCase{"ImageFormat2", pictureDocument(2, 0), "page.pdf", 0, {{9, "Invalid image format 2."}}, 4},
        FileFailureCase{"ColorSpace2", pictureDocument(0, 2), "page.pdf", 0, {{11, "Invalid colorspace 2."}}, 4},
        // CMYK would be declared over RGB samples.
        FileFailureCase{"ColorSpace1", pictureDocument(1, 1), "page.pdf", 0, {{11, "Invalid colorspace 1."}}, 4},
        FileFailureCase{"DocumentWrittenBefore", CancelledDocument, "page.pdf", 0,
                        {{12, "The document has been written already."}}, 0}),
    [](const ::testing::TestParamInfo<FileFailureCase>& info) { return info.param.name; });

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
  const std::string whole = WriteToString(EmptyDocument());
  // capacity -> elements written completely before the one that did not fit
  const std::vector<std::pair<size_t, size_t>> cases{{0, 0}, {15, 1}, {100, 2}, {whole.size() - 1, 5}};
  for (const auto& [capacity, written] : cases) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    PDFDocumentWriter writer;
    writer.SourceDocument = EmptyDocument();
    FullWriteable target(capacity);
    auto listener = std::make_shared<RecordingListener>();

    EXPECT_FALSE(writer.WriteDocument(&target, listener));
    EXPECT_EQ(listener->Progress.size(), written);
    EXPECT_TRUE(listener->Failures.empty());
    EXPECT_EQ(target.Written, whole.substr(0, capacity));
  }
}

TEST_F(PDFDocumentWriterTest, WriteToStringKeepsTheCallersTextOnFailure) {
  const std::vector<std::pair<std::shared_ptr<PDFDocument>, size_t>> cases{
      {OnePictureDocument(SmallPicture(), 2), 0},  // image format error
      {EmptyDocument(), 3},                        // cancel half-way
      {nullptr, 0}};                               // no source document
  for (const auto& [document, cancelAtCall] : cases) {
    PDFDocumentWriter writer;
    writer.SourceDocument = document;
    std::string text = "kept";
    EXPECT_FALSE(writer.WriteToString(text, std::make_shared<RecordingListener>(cancelAtCall)));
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
  auto document = EmptyDocument();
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

}  // namespace
