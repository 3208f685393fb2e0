#pragma once

#include <QColor>
#include <QPainter>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "framework/media/Color.h"
#include "framework/media/Picture.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPictureImage.h"
#include "pdf/document/PDFWriteEventListener.h"

// Documents, pictures and services shared by the writer and picture image tests.
namespace writer_test {

// A fixed clock, so that two writes of equal documents give equal bytes, and a temporary
// folder of the test's choosing; without one, asking for it fails as it does when the
// private folder is taken by someone else.
class TestServices : public fw::SystemServices {
public:
  explicit TestServices(std::filesystem::path temporaryFolder) : mTemporaryFolder(std::move(temporaryFolder)) {}

  fw::LocalDateTime Now() override { return fw::LocalDateTime{2026, 12, 14, 9, 30, 5}; }
  std::filesystem::path TemporaryFolder() override {
    ++TemporaryFolderRequests;
    if (mTemporaryFolder.empty()) throw fw::RuntimeException("no temporary folder");
    return mTemporaryFolder;
  }

  int TemporaryFolderRequests = 0;

private:
  std::filesystem::path mTemporaryFolder;
};

// The numbers are part of the program's interface, so they are spelled out.
using Failure = std::pair<int32_t, std::string>;
inline const Failure kNoPagesFailure{15, "The document has no pages."};
inline const Failure kWrittenBeforeFailure{12, "The document has been written already."};

// Keeps every progress fraction and every failure (number, message) of a write.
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
  std::vector<Failure> Failures;

private:
  size_t mCancelAtCall;
};

// The smallest document a reader opens: one blank page of 100 x 100 units. Its write list
// is header, catalog, page tree, resources, content stream, page, information,
// cross-reference section and trailer.
inline std::shared_ptr<PDFDocument> BlankPageDocument() {
  auto document = std::make_shared<PDFDocument>();
  document->AppendPage(std::make_shared<PDFPage>(100, 100, 0, 0, 0, 0));
  return document;
}

// Colours far apart in every channel, so that JPEG error never mistakes one for another.
inline constexpr std::array<fw::Color, 6> kPalette{{
    {230, 25, 20},   // red
    {20, 200, 40},   // green
    {25, 40, 220},   // blue
    {245, 230, 30},  // yellow
    {20, 20, 20},    // near black
    {235, 235, 235}  // near white
}};

// A picture split into columns x rows blocks, coloured from the palette row by row.
inline std::shared_ptr<fw::Picture> BlockPicture(int32_t width, int32_t height, int32_t columns, int32_t rows) {
  auto picture = std::make_shared<fw::Picture>(width, height);
  QPainter painter(&picture->Image());
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const fw::Color color = kPalette[static_cast<size_t>(row * columns + column) % kPalette.size()];
      const int left = column * width / columns;
      const int top = row * height / rows;
      const int right = (column + 1) * width / columns;
      const int bottom = (row + 1) * height / rows;
      painter.fillRect(left, top, right - left, bottom - top, QColor(color.Red, color.Green, color.Blue));
    }
  }
  return picture;
}

// The colour of the block that holds the picture's pixel (x, y).
inline fw::Color BlockColor(int32_t width, int32_t height, int32_t columns, int32_t rows, int32_t x, int32_t y) {
  const int32_t column = x * columns / width;
  const int32_t row = y * rows / height;
  return kPalette[static_cast<size_t>(row * columns + column) % kPalette.size()];
}

inline std::shared_ptr<PDFPictureImage> PlacedPicture(const std::shared_ptr<fw::Picture>& picture, double left,
                                                      double top, int32_t format) {
  auto image = std::make_shared<PDFPictureImage>(picture, left, top, picture->Width(), picture->Height());
  image->ImageFormat(format);
  return image;
}

// One page of the picture's size holding the picture at the top left.
inline std::shared_ptr<PDFDocument> OnePictureDocument(const std::shared_ptr<fw::Picture>& picture, int32_t format,
                                                       int32_t colorSpace = 0) {
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(picture->Width(), picture->Height(), 0, 0, 0, 0);
  auto image = PlacedPicture(picture, 0, 0, format);
  image->ColorSpace(colorSpace);
  page->Append(image);
  document->AppendPage(page);
  return document;
}

// The page window's document: one page of 1680 x 2376 units, the picture at (10, 10) at
// its own size, as JPEG.
inline std::shared_ptr<PDFDocument> PageWindowDocument(const std::shared_ptr<fw::Picture>& picture) {
  auto document = std::make_shared<PDFDocument>();
  auto page = std::make_shared<PDFPage>(1680, 2376, 0, 0, 0, 0);
  auto image = std::make_shared<PDFPictureImage>(nullptr, 0, 0, 0, 0);
  image->Image = picture;
  image->Left(10);
  image->Top(10);
  image->DisplayWidth(picture->Width());
  image->DisplayHeight(picture->Height());
  image->ImageFormat(1);
  page->Append(image);
  document->AppendPage(page);
  return document;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace writer_test
