/*
 * Tests PDFImageXObject, which pairs a PDFImage with a pixel width and height and writes it as one
 * numbered image XObject. Most tests build one through numberedXObject and then call GetPDFCode_
 * with a byte offset. The result must be a dictionary (size, colour space, bit depth, an optional
 * DCTDecode filter, the length) followed by the image data as the stream. Other tests check that a
 * bad format or colour space is refused before any data is fetched, that a missing image throws,
 * how Matches compares two XObjects, and what clearing references undoes.
 */
#include "pdf/document/PDFImageXObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFDocumentException.h"

namespace {

using document_test::TestImage;

// Four bytes with an explicit length, used as the start of JPEG data; the filter cases below show
// that the first three are enough to earn the filter and the first two are not.
const std::string kJPEGStart("\xFF\xD8\xFF\xE0", 4);

// An image XObject numbered 4, as in the page window's file.
std::shared_ptr<PDFImageXObject> numberedXObject(const std::shared_ptr<PDFImage>& image, int32_t width,
                                                 int32_t height) {
  auto xobject = std::make_shared<PDFImageXObject>(image, width, height);
  PDFObjectList objects;
  // FillTo brings the list up to 4, so the XObject added next takes number 4, which every expected
  // text opens with as "4 0 obj".
  document_test::FillTo(objects, 4);
  xobject->AddObjects_(objects, nullptr);
  return xobject;
}

TEST(PDFImageXObjectTest, WritesTheDictionaryAndTheDataAsStream) {
  struct Case {
    int32_t format;
    int32_t colorSpace;
    std::string data;
    std::string text;
  };
  // Raw RGB, JPEG, CMYK and empty data; empty data still writes /Length 0 and an empty line
  // between stream and endstream.
  const std::vector<Case> cases = {
      {0, 0, "abc",
       "4 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Length 3 >>\nstream\nabc\nendstream\nendobj\n"},
      {1, 0, kJPEGStart,
       "4 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Filter /DCTDecode /Length 4 >>\nstream\n" +
           kJPEGStart + "\nendstream\nendobj\n"},
      {0, 1, "wxyz",
       "4 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 "
       "/Length 4 >>\nstream\nwxyz\nendstream\nendobj\n"},
      {0, 0, "",
       "4 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Length 0 >>\nstream\n\nendstream\nendobj\n"},
  };
  for (const auto& c : cases) {
    const auto image = TestImage::Make(c.format, c.data);
    image->ColorSpace(c.colorSpace);
    const auto xobject = numberedXObject(image, 1, 1);
    // The offset handed to GetPDFCode_ is kept and read back through GetByteOffset_, which the
    // cross-reference table depends on.
    EXPECT_EQ(xobject->GetPDFCode_(500), c.text);
    EXPECT_EQ(xobject->GetByteOffset_(), 500);
  }
}

TEST(PDFImageXObjectTest, DeclaresTheDCTFilterOnlyForJPEGDataOfFormat1) {
  struct Case {
    int32_t format;
    std::string data;
    bool filtered;
  };
  // The filter is declared only when the format is 1 and the data begins like JPEG; format 1 with
  // six raw bytes is written unfiltered with /Length 6, and format 0 never gets it.
  const std::vector<Case> cases = {
      {1, kJPEGStart + "rest", true},
      {1, std::string("\xFF\xD8\xFF", 3), true},
      // Raw samples handed over in place of JPEG data that could not be made.
      {1, std::string("\x10\x20\x30\x40\x50\x60", 6), false},
      {1, std::string("\xFF\xD8", 2), false},
      {1, "", false},
      {0, kJPEGStart, false},
  };
  for (const auto& c : cases) {
    const auto xobject = numberedXObject(TestImage::Make(c.format, c.data), 2, 1);
    const std::string text = xobject->GetPDFCode_(0);
    EXPECT_EQ(text.find("/Filter /DCTDecode ") != std::string::npos, c.filtered) << c.format << " " << c.data.size();
    // The exact fragment also proves /Length equals the data size and that nothing is inserted
    // between the data and endstream.
    EXPECT_NE(text.find(" /BitsPerComponent 8 " + std::string(c.filtered ? "/Filter /DCTDecode " : "") + "/Length " +
                        std::to_string(c.data.size()) + " >>\nstream\n" + c.data + "\nendstream\n"),
              std::string::npos);
  }
}

TEST(PDFImageXObjectTest, ThePageWindowsImageGivesItsSizeAndTheJPEGByteCount) {
  // The expected /Length 1006 is 4 start bytes plus 1000 filler bytes plus 2 closing bytes.
  const std::string jpeg = kJPEGStart + std::string(1000, '\x7F') + "\xFF\xD9";
  const auto xobject = numberedXObject(TestImage::Make(1, jpeg), 1680, 2376);
  const std::string text = xobject->GetPDFCode_(120);
  const std::string head =
      "4 0 obj << /Type /XObject /Subtype /Image /Width 1680 /Height 2376 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length 1006 >>\nstream\n";
  EXPECT_EQ(text, head + jpeg + "\nendstream\nendobj\n");
}

// Each bad case must throw, with the error number and message naming the first bad value.
TEST(PDFImageXObjectTest, RefusesAnUnknownFormatBeforeAnUnknownColourSpaceAndFetchesNoData) {
  struct Case {
    int32_t format;
    int32_t colorSpace;
    int32_t errorNumber;
    std::string message;
  };
  const std::vector<Case> cases = {
      {2, 0, PDFDocumentException::kInvalidImageFormat, "Invalid image format 2."},
      {-1, 0, PDFDocumentException::kInvalidImageFormat, "Invalid image format -1."},
      {0, 2, PDFDocumentException::kInvalidColorSpace, "Invalid colorspace 2."},
      {1, -3, PDFDocumentException::kInvalidColorSpace, "Invalid colorspace -3."},
      {5, 7, PDFDocumentException::kInvalidImageFormat, "Invalid image format 5."},
  };
  // The case (5, 7) has both values invalid yet reports the format, so the format is checked
  // first.
  for (const auto& c : cases) {
    const auto image = TestImage::Make(c.format, "abc");
    image->ColorSpace(c.colorSpace);
    const auto xobject = numberedXObject(image, 1, 1);
    try {
      xobject->GetPDFCode_(900);
      ADD_FAILURE() << "format " << c.format << ", colour space " << c.colorSpace << " was written";
    } catch (const PDFDocumentException& e) {
      EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
      EXPECT_EQ(e.Message(), c.message);
    }
    // No data was requested and the offset was still recorded, so a refused image costs no data
    // fetch.
    EXPECT_EQ(image->ImageDataCalls, 0);
    EXPECT_EQ(xobject->GetByteOffset_(), 900);
  }
}

// An image that is no page content has no colour space.
class BareImage : public PDFImage {
public:
  // Every member returns a fixed value and the format and data are valid (format 0, three bytes),
  // so the exception in the next test comes from the kind of image alone.
  double Left() override { return 0.0; }
  void Left(double) override {}
  double Top() override { return 0.0; }
  void Top(double) override {}
  double DisplayWidth() override { return 0.0; }
  void DisplayWidth(double) override {}
  double DisplayHeight() override { return 0.0; }
  void DisplayHeight(double) override {}
  int32_t ImageFormat() override { return 0; }
  void ImageFormat(int32_t) override {}
  std::string ImageData_() override { return "abc"; }
  bool Matches_(const std::shared_ptr<PDFImage>&) override { return true; }
};

TEST(PDFImageXObjectTest, WithoutAnImageOrWithOneThatIsNoPageContentRaisesTheNilObjectException) {
  EXPECT_THROW(numberedXObject(nullptr, 1, 1)->GetPDFCode_(0), fw::NilObjectException);
  EXPECT_THROW(numberedXObject(std::make_shared<BareImage>(), 1, 1)->GetPDFCode_(0), fw::NilObjectException);
}

// Two XObjects match only when widths and heights are equal and the images match through MatchKey;
// two null images count as matching, a null against a real image does not.
TEST(PDFImageXObjectTest, MatchesAnImageXObjectOfTheSamePixelSizeWhoseImageMatches) {
  const auto a = TestImage::Make(0, "");
  const auto alike = TestImage::Make(0, "");
  const auto different = TestImage::Make(0, "");
  different->MatchKey = "other";
  struct Case {
    std::shared_ptr<PDFImage> image;
    int32_t width;
    int32_t height;
    std::shared_ptr<PDFImage> otherImage;
    int32_t otherWidth;
    int32_t otherHeight;
    bool matches;
  };
  const std::vector<Case> cases = {
      {a, 10, 20, alike, 10, 20, true},
      {a, 10, 20, different, 10, 20, false},
      {a, 10, 20, alike, 11, 20, false},
      {a, 10, 20, alike, 10, 21, false},
      {nullptr, 10, 20, nullptr, 10, 20, true},
      {nullptr, 10, 20, nullptr, 10, 21, false},
      {a, 10, 20, nullptr, 10, 20, false},
      {nullptr, 10, 20, a, 10, 20, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto xobject = std::make_shared<PDFImageXObject>(c.image, c.width, c.height);
    const auto other = std::make_shared<PDFImageXObject>(c.otherImage, c.otherWidth, c.otherHeight);
    // The case index in the message tells which row of the table failed.
    EXPECT_EQ(xobject->Matches(other), c.matches) << "case " << i;
  }
}

// Neither a plain PDFXObject nor a null pointer ever matches an image XObject.
TEST(PDFImageXObjectTest, MatchesNoXObjectOfAnotherKind) {
  const auto xobject = std::make_shared<PDFImageXObject>(nullptr, 1, 1);
  EXPECT_FALSE(xobject->Matches(std::make_shared<PDFXObject>()));
  EXPECT_FALSE(xobject->Matches(nullptr));
}

// Here the image makes its own XObject through its AddObjects_, which is numbered 4 after FillTo.
TEST(PDFImageXObjectTest, ClearingLetsTheImageDropItsLinkAndForgetsTheImage) {
  const auto image = TestImage::Make(0, "abc");
  PDFObjectList objects;
  document_test::FillTo(objects, 4);
  const auto resources = std::make_shared<PDFResourcesDictionary>();
  image->AddObjects_(objects, resources, false);
  const auto xobject = image->XObject();
  ASSERT_NE(xobject, nullptr);
  // Clearing the last object's references calls the image's clear once: the image forgets its
  // XObject and the XObject forgets its image, so writing it throws, while its object number stays
  // 4.
  objects.back()->ClearReferences_();
  EXPECT_EQ(image->ClearCalls, 1);
  EXPECT_EQ(image->XObject(), nullptr);
  EXPECT_THROW(xobject->GetPDFCode_(0), fw::NilObjectException);
  EXPECT_EQ(xobject->GetObjectIndex_(), 4);
}

}  // namespace
