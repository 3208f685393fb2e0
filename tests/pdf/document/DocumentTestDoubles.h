#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/SystemServices.h"
#include "pdf/document/PDFImage.h"
#include "pdf/document/PDFImageXObject.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/foundation/PDFContentBase.h"
#include "pdf/foundation/PDFObject.h"
#include "pdf/foundation/PDFUtil.h"

// Stand-ins for the neighbours of the document classes, so that each class's text can be
// checked on its own.
namespace document_test {

// A write-list element with a number and an offset of the test's choice.
class StubObject : public PDFObject {
public:
  StubObject(int32_t number, int64_t offset) : mNumber(number), mOffset(offset) {}
  std::string GetPDFCode_(int64_t byteOffset) override {
    mOffset = byteOffset;
    return "";
  }
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) override {
    AppendTo(objects);
  }
  int32_t GetObjectIndex_() override { return mNumber; }
  int64_t GetByteOffset_() override { return mOffset; }
  void ClearReferences_() override {}

private:
  int32_t mNumber;
  int64_t mOffset;
};

// Fills the write list with stand-ins up to the given size, so that the next element
// appended gets that size as its number. Like the real elements, the one at position 0 is
// the unnumbered header and every other one is numbered by its position.
inline void FillTo(PDFObjectList& objects, size_t size) {
  while (objects.size() < size) {
    const auto position = static_cast<int32_t>(objects.size());
    objects.push_back(std::make_shared<StubObject>(position == 0 ? -1 : position, 0));
  }
}

class TestFont : public PDFFont {
public:
  TestFont(std::string name, int32_t number) : mName(std::move(name)), mNumber(number) {}
  std::string PostScriptName() override { return mName; }
  std::string GetPDFCode_(int64_t) override { return ""; }
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) override {
    AppendTo(objects);
  }
  int32_t GetObjectIndex_() override { return mNumber; }
  int64_t GetByteOffset_() override { return 0; }
  void ClearReferences_() override {}

private:
  std::string mName;
  int32_t mNumber;
};

// A page image that behaves as the picture image does towards its page and its XObject:
// it registers one image XObject per pixel size and kind in the page's resources and
// draws it by its name there.
class TestImage : public PDFContentBase, public PDFImage {
public:
  static std::shared_ptr<TestImage> Make(int32_t format, std::string data, int32_t pixelWidth = 1,
                                         int32_t pixelHeight = 1) {
    auto image = std::shared_ptr<TestImage>(new TestImage(format, std::move(data), pixelWidth, pixelHeight));
    image->mSelf = image;
    return image;
  }

  double Left() override { return mLeft; }
  void Left(double value) override { mLeft = value; }
  double Top() override { return mTop; }
  void Top(double value) override { mTop = value; }
  double DisplayWidth() override { return mDisplayWidth; }
  void DisplayWidth(double value) override { mDisplayWidth = value; }
  double DisplayHeight() override { return mDisplayHeight; }
  void DisplayHeight(double value) override { mDisplayHeight = value; }
  int32_t ImageFormat() override { return mFormat; }
  void ImageFormat(int32_t format) override { mFormat = format; }
  std::string ImageData_() override {
    ++ImageDataCalls;
    return mData;
  }
  // Images of equal MatchKey can share one XObject.
  bool Matches_(const std::shared_ptr<PDFImage>& other) override {
    const auto otherImage = std::dynamic_pointer_cast<TestImage>(other);
    return otherImage && otherImage->MatchKey == MatchKey;
  }

  std::shared_ptr<PDFImageXObject> XObject() const { return mXObject; }

  std::string MatchKey = "same";
  int32_t ImageDataCalls = 0;
  int32_t ClearCalls = 0;
  double LastPageHeight = -1.0;
  bool LastEmbedFonts = false;

protected:
  void Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                        bool embedFonts) override {
    LastEmbedFonts = embedFonts;
    mXObject = std::make_shared<PDFImageXObject>(mSelf.lock(), mPixelWidth, mPixelHeight);
    for (const auto& existing : resources->XObjects) {
      if (mXObject->Matches(existing)) {
        mXObject = std::static_pointer_cast<PDFImageXObject>(existing);
        return;
      }
    }
    mXObject->AddObjects_(objects, nullptr);
    resources->XObjects.push_back(mXObject);
  }

  std::string Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                               const std::shared_ptr<PDFGraphicsState>&) override {
    LastPageHeight = pageHeight;
    size_t index = 0;
    while (index < xobjects.size() && xobjects[index] != mXObject) ++index;
    return "q /XObj" + PDFUtil::FStr(static_cast<double>(index), 3) + " Do Q\n";
  }

  void Event_ClearReferences() override {
    ++ClearCalls;
    mXObject = nullptr;
  }

private:
  TestImage(int32_t format, std::string data, int32_t pixelWidth, int32_t pixelHeight)
      : mFormat(format), mData(std::move(data)), mPixelWidth(pixelWidth), mPixelHeight(pixelHeight) {}

  std::weak_ptr<TestImage> mSelf;
  std::shared_ptr<PDFImageXObject> mXObject;
  double mLeft = 0.0;
  double mTop = 0.0;
  double mDisplayWidth = 0.0;
  double mDisplayHeight = 0.0;
  int32_t mFormat;
  std::string mData;
  int32_t mPixelWidth;
  int32_t mPixelHeight;
};

// The clock of the information dictionary, stopped at one moment for a test.
class FixedClock : public fw::SystemServices {
public:
  explicit FixedClock(fw::LocalDateTime moment) : mMoment(moment) {}
  fw::LocalDateTime Now() override { return mMoment; }

private:
  fw::LocalDateTime mMoment;
};

// Installs a stopped clock for the lifetime of a test.
inline std::unique_ptr<fw::SystemServices::Scope> StopClockAt(int32_t year, int32_t month, int32_t day, int32_t hour,
                                                              int32_t minute, int32_t second) {
  return std::make_unique<fw::SystemServices::Scope>(
      std::make_unique<FixedClock>(fw::LocalDateTime{year, month, day, hour, minute, second}));
}

// Lets every element drop its references, as the writer does after a write.
inline void ReleaseAll(PDFObjectList& objects) {
  for (const auto& element : objects) element->ClearReferences_();
  objects.clear();
}

}  // namespace document_test
