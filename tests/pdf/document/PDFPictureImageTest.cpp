/*
 * Checks PDFPictureImage: the bytes it hands out as image data, the numbered errors for formats
 * and colour spaces it refuses, JPEG data made through a temporary file with a fallback to raw
 * samples, and the placement text it writes. PageStandIn plays the page's part, calling
 * AddObjects_ into an object list and a resources dictionary before GetPDFCode_, then clearing
 * every object's references at the end. Through it the tests show that an XObject is shared only
 * by images of the same Picture object at the same stored size. They also show that its name
 * follows its current position in the resources' list. The last tests cover the geometry, where a
 * size of zero or less means the pixel size, and the base class's default hooks.
 */
#include "pdf/document/PDFPictureImage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "WriterTestFixtures.h"
#include "framework/media/RGBSurface.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFImageXObject.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/foundation/PDFGraphicsState.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/PDFVector.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace writer_test;
using testsupport::TemporaryDirectory;

// A picture whose pixels are given row by row.
std::shared_ptr<fw::Picture> PixelPicture(int32_t width, int32_t height, const std::vector<fw::Color>& pixels) {
  // Pixels are read row by row: for a width of 3, pixel (1, 1) is entry 1 × 3 + 1 = 4.
  auto picture = std::make_shared<fw::Picture>(width, height);
  fw::RGBSurface surface = picture->Surface();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) surface.Pixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
  return picture;
}

// What a page does with its content objects while its objects are added and its content
// text is made.
struct PageStandIn {
  PDFObjectList objects;
  // Its XObjects list is shared by every image placed on this page, which is how one image finds
  // another's XObject to reuse.
  std::shared_ptr<PDFResourcesDictionary> resources = std::make_shared<PDFResourcesDictionary>();

  // Objects must be added before the text is asked for, because the text names the XObject by its
  // position in the resources' list. Each call draws with a fresh graphics state.
  std::string Place(PDFPictureImage& image, double pageHeight) {
    image.AddObjects_(objects, resources, false);
    return image.GetPDFCode_(resources->XObjects, pageHeight, std::make_shared<PDFGraphicsState>());
  }
  // XObjects and images refer to each other, so clearing references here releases both.
  ~PageStandIn() {
    for (const auto& element : objects) element->ClearReferences_();
  }
};

struct RawSamplesCase {
  std::string name;
  int32_t width;
  int32_t height;
  std::vector<fw::Color> pixels;
  std::string samples;
};

void PrintTo(const RawSamplesCase& c, std::ostream* out) { *out << c.name; }

class RawSamplesTest : public ::testing::TestWithParam<RawSamplesCase> {};

// Format 0 gives three bytes per pixel, red then green then blue, with the top row first. The 3 ×
// 2 case therefore runs 1 to 18 in order, and a picture of no pixels gives an empty string.
TEST_P(RawSamplesTest, AreRedGreenBluePerPixelRowsFromTheTop) {
  const RawSamplesCase& c = GetParam();
  auto image = std::make_shared<PDFPictureImage>(PixelPicture(c.width, c.height, c.pixels), 0, 0, 0, 0);
  EXPECT_EQ(image->ImageFormat(), 0);
  EXPECT_EQ(image->ImageData_(), c.samples);
}

const fw::Color kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    PDFPictureImage, RawSamplesTest,
    ::testing::Values(RawSamplesCase{"RedThenBlue", 2, 1, {kRed, kBlue}, std::string("\xFF\0\0\0\0\xFF", 6)},
                      RawSamplesCase{"WhiteAboveBlack", 1, 2, {kWhite, kBlack}, std::string("\xFF\xFF\xFF\0\0\0", 6)},
                      RawSamplesCase{"DistinctCorners",
                                     3,
                                     2,
                                     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}},
                                     "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12"},
                      RawSamplesCase{"NoPixels", 0, 0, {}, ""}),
    [](const ::testing::TestParamInfo<RawSamplesCase>& info) { return info.param.name; });

struct RefusedDataCase {
  std::string name;
  int32_t format;
  int32_t colorSpace;
  int32_t errorNumber;
  std::string message;
};

void PrintTo(const RefusedDataCase& c, std::ostream* out) { *out << c.name; }

class RefusedDataTest : public ::testing::TestWithParam<RefusedDataCase> {};

// An unknown format raises error 9, and a colour space that the format cannot use raises error 11.
// Each error carries the refused number in its message.
TEST_P(RefusedDataTest, RaisesTheNumberedError) {
  const RefusedDataCase& c = GetParam();
  auto image = std::make_shared<PDFPictureImage>(std::make_shared<fw::Picture>(2, 2), 0, 0, 0, 0);
  image->ImageFormat(c.format);
  image->ColorSpace(c.colorSpace);
  try {
    image->ImageData_();
    FAIL() << "no error raised";
  } catch (const PDFDocumentException& e) {
    EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
    EXPECT_EQ(e.Message(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PDFPictureImage, RefusedDataTest,
    ::testing::Values(RefusedDataCase{"Format2", 2, 0, 9, "Invalid image format 2."},
                      RefusedDataCase{"FormatMinus1", -1, 0, 9, "Invalid image format -1."},
                      RefusedDataCase{"CMYKOverRGB", 0, 1, 11, "Invalid colorspace 1."},
                      RefusedDataCase{"ColorSpace2", 1, 2, 11, "Invalid colorspace 2."}),
    [](const ::testing::TestParamInfo<RefusedDataCase>& info) { return info.param.name; });

// The installed services give the temporary folder, which must be empty again after ImageData_.
// The data must be a whole JPEG, starting with the FF D8 FF markers and ending with FF D9.
// Sampling at the centres of the four 32 × 24 blocks, such as (16, 12), keeps edge artefacts out.
// A summed channel error of up to 24 allows for lossy compression.
TEST(PDFPictureImageData, JPEGIsACompleteFileOfThePictureAndItsTemporaryFileIsGone) {
  TemporaryDirectory temporary;
  auto services = std::make_unique<TestServices>(temporary.Path());
  TestServices& asked = *services;
  fw::SystemServices::Scope scope(std::move(services));
  auto image = PlacedPicture(BlockPicture(64, 48, 2, 2), 0, 0, 1);

  const std::string jpeg = image->ImageData_();

  EXPECT_GE(asked.TemporaryFolderRequests, 1);
  EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  const QImage decoded =
      QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()), "JPEG");
  ASSERT_EQ(decoded.size(), QSize(64, 48));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{16, 12}, {48, 12}, {16, 36}, {48, 36}}) {
    const QRgb got = decoded.pixel(x, y);
    const fw::Color want = BlockColor(64, 48, 2, 2, x, y);
    const int error =
        std::abs(qRed(got) - want.Red) + std::abs(qGreen(got) - want.Green) + std::abs(qBlue(got) - want.Blue);
    EXPECT_LE(error, 24) << "at " << x << ", " << y;
  }
}

// Services with an empty temporary folder make JPEG impossible, so the same picture yields the raw
// red-then-blue samples of format 0.
TEST(PDFPictureImageData, JPEGWithoutTemporaryFileFallsBackToRawSamples) {
  fw::SystemServices::Scope scope(std::make_unique<TestServices>(""));
  auto picture = PixelPicture(2, 1, {kRed, kBlue});
  auto image = PlacedPicture(picture, 0, 0, 1);

  EXPECT_EQ(image->ImageData_(), std::string("\xFF\0\0\0\0\xFF", 6));
}

TEST(PDFPictureImagePlacement, PageWindowImageIsDrawnByOneMatrix) {
  PageStandIn page;
  auto image = PageWindowDocument(std::make_shared<fw::Picture>(1680, 2376))->Page(0)->Item(0);
  auto& pictureImage = dynamic_cast<PDFPictureImage&>(*image);

  // A picture the size of the page is drawn by one "cm" with its pixel size and offset. It adds
  // exactly one object and one XObject.
  EXPECT_EQ(page.Place(pictureImage, 2376), "q 1680 0 0 2376 10 -10 cm /XObj0 Do Q\n");
  ASSERT_EQ(page.objects.size(), 1u);
  EXPECT_EQ(page.resources->XObjects.size(), 1u);
}

TEST(PDFPictureImagePlacement, IdentityMatrixLeavesNoPlacementText) {
  PageStandIn page;
  auto image = std::make_shared<PDFPictureImage>(std::make_shared<fw::Picture>(3, 3), 0, 0, 1, 1);
  // A 1 × 1 image at the top of a page 1 high sits at y = 1 − 0 − 1 = 0. The matrix is then the
  // identity, and the "cm" is left out.
  EXPECT_EQ(page.Place(*image, 1), "q /XObj0 Do Q\n");
}

TEST(PDFPictureImagePlacement, WithoutPictureNothingIsDrawnOrAdded) {
  PageStandIn page;
  // Without a picture there is nothing to draw, so neither an object nor an XObject is added.
  auto image = std::make_shared<PDFPictureImage>(nullptr, 5, 5, 10, 10);
  EXPECT_EQ(page.Place(*image, 100), "");
  EXPECT_TRUE(page.objects.empty());
  EXPECT_TRUE(page.resources->XObjects.empty());
}

struct SharingCase {
  std::string name;
  bool samePicture;
  double secondWidth;
  size_t xobjects;
  std::string secondLine;
};

void PrintTo(const SharingCase& c, std::ostream* out) { *out << c.name; }

class XObjectSharingTest : public ::testing::TestWithParam<SharingCase> {};

// The first image, 100 × 50 at the top of a page 50 high, gets y = 50 − 0 − 50 = 0. The second
// shares XObj0 only if it has the same Picture object and the same stored width. Equal pixels in
// another Picture object are not enough.
TEST_P(XObjectSharingTest, SamePictureAtSameStoredSizeSharesOneXObject) {
  const SharingCase& c = GetParam();
  auto picture = std::make_shared<fw::Picture>(4, 4);
  auto first = std::make_shared<PDFPictureImage>(picture, 0, 0, 100, 50);
  auto second = std::make_shared<PDFPictureImage>(c.samePicture ? picture : std::make_shared<fw::Picture>(4, 4), 0, 0,
                                                  c.secondWidth, 50);
  PageStandIn page;

  EXPECT_EQ(page.Place(*first, 50), "q 100 0 0 50 0 0 cm /XObj0 Do Q\n");
  EXPECT_EQ(page.Place(*second, 50), c.secondLine);
  EXPECT_EQ(page.resources->XObjects.size(), c.xobjects);
  EXPECT_EQ(page.objects.size(), c.xobjects);
}

INSTANTIATE_TEST_SUITE_P(
    PDFPictureImage, XObjectSharingTest,
    ::testing::Values(SharingCase{"SamePictureSameSize", true, 100, 1, "q 100 0 0 50 0 0 cm /XObj0 Do Q\n"},
                      SharingCase{"SamePictureOtherWidth", true, 200, 2, "q 200 0 0 50 0 0 cm /XObj1 Do Q\n"},
                      SharingCase{"EqualPixelsOtherPicture", false, 100, 2, "q 100 0 0 50 0 0 cm /XObj1 Do Q\n"}),
    [](const ::testing::TestParamInfo<SharingCase>& info) { return info.param.name; });

// Counts how often its sameness is asked.
class CountingPictureImage : public PDFPictureImage {
public:
  CountingPictureImage(std::shared_ptr<fw::Picture> picture, double width, int32_t& asked)
      : PDFPictureImage(std::move(picture), 0, 0, width, 10), mAsked(asked) {}

protected:
  // Counts each call, then answers as the base class does.
  bool Event_Matches(const std::shared_ptr<PDFImage>& other) override {
    ++mAsked;
    return PDFPictureImage::Event_Matches(other);
  }

private:
  int32_t& mAsked;
};

// A page of many pictures must not ask every XObject so far for every picture, which takes
// time in the square of their number: a picture asks only the XObjects of its own Picture
// object, and shares and names them as before.
TEST(PDFPictureImageSharing, APictureAsksOnlyTheXObjectsOfItsOwnPicture) {
  constexpr int32_t kPictures = 100;
  std::vector<std::shared_ptr<fw::Picture>> pictures;
  for (int32_t i = 0; i < kPictures; ++i) pictures.push_back(std::make_shared<fw::Picture>(4, 4));
  PageStandIn page;
  int32_t asked = 0;
  // The XObjects refer back to their images until the page stand-in clears them.
  std::vector<std::shared_ptr<CountingPictureImage>> images;
  // Images are kept alive in images because the page's XObjects refer back to them.
  const auto place = [&](int32_t i, double width) {
    images.push_back(std::make_shared<CountingPictureImage>(pictures[static_cast<size_t>(i)], width, asked));
    return page.Place(*images.back(), 10);
  };
  const auto line = [](double width, int32_t xobject) {
    return "q " + PDFUtil::FStr(width, 3) + " 0 0 10 0 0 cm /XObj" + std::to_string(xobject) + " Do Q\n";
  };

  // Each of the 100 pictures is new, so no comparison is made at all, even though earlier XObjects
  // are in the list.
  for (int32_t i = 0; i < kPictures; ++i) EXPECT_EQ(place(i, 10), line(10, i)) << i;
  EXPECT_EQ(asked, 0);
  // The same pictures again share their XObjects; wider, each asks its one XObject and
  // gets one of its own.
  for (int32_t i = 0; i < kPictures; ++i) EXPECT_EQ(place(i, 10), line(10, i)) << i;
  // At width 20 each picture asks its one width-10 XObject, is refused, and gets a new one named
  // 100 + i. With the 100 askings of the second pass that gives 200.
  for (int32_t i = 0; i < kPictures; ++i) EXPECT_EQ(place(i, 20), line(20, kPictures + i)) << i;
  EXPECT_EQ(asked, 2 * kPictures);
  EXPECT_EQ(page.resources->XObjects.size(), static_cast<size_t>(2 * kPictures));
  EXPECT_EQ(page.objects.size(), static_cast<size_t>(2 * kPictures));
}

// The page's list of XObjects is open to others: an XObject that has since left it is not
// shared, and the name follows where the XObject now stands.
TEST(PDFPictureImageSharing, AListChangedByOthersIsFollowed) {
  auto picture = std::make_shared<fw::Picture>(4, 4);
  auto first = std::make_shared<PDFPictureImage>(picture, 0, 0, 10, 10);
  auto again = std::make_shared<PDFPictureImage>(picture, 0, 0, 10, 10);
  auto other = std::make_shared<PDFPictureImage>(std::make_shared<fw::Picture>(4, 4), 0, 0, 10, 10);
  PageStandIn page;
  EXPECT_EQ(page.Place(*first, 10), "q 10 0 0 10 0 0 cm /XObj0 Do Q\n");

  // Emptying the list from outside means the first image's XObject can no longer be shared. The
  // other picture takes the name XObj0.
  page.resources->XObjects.clear();
  EXPECT_EQ(page.Place(*other, 10), "q 10 0 0 10 0 0 cm /XObj0 Do Q\n");
  again->AddObjects_(page.objects, page.resources, false);
  ASSERT_EQ(page.resources->XObjects.size(), 2u);
  // The image again gets a new XObject at position 1 rather than reusing the one that left the
  // list. It is the third object added, so its index is 2.
  EXPECT_EQ(page.resources->XObjects[1]->GetObjectIndex_(), 2);

  // Putting a duplicate at the front moves the XObject of again to position 2, and its name
  // follows to XObj2.
  page.resources->XObjects.insert(page.resources->XObjects.begin(), page.resources->XObjects[0]);
  const auto state = std::make_shared<PDFGraphicsState>();
  EXPECT_EQ(again->GetPDFCode_(page.resources->XObjects, 10, state), "q 10 0 0 10 0 0 cm /XObj2 Do Q\n");
}

TEST(PDFPictureImageGeometry, SizeNotAboveZeroMeansThePixelSize) {
  // A width of 0 and a height of −1 are stored as given, but the getters use the picture's 30 × 20
  // pixels. Y grows downward, so the bottom-left is (5, 7 + 20) and the centre is (5 + 15, 7 +
  // 10).
  auto image = std::make_shared<PDFPictureImage>(std::make_shared<fw::Picture>(30, 20), 5, 7, 0, -1);
  EXPECT_EQ(image->DisplayWidth(), 0);
  EXPECT_EQ(image->DisplayHeight(), -1);
  EXPECT_EQ(image->GetWidth(), 30);
  EXPECT_EQ(image->GetHeight(), 20);
  EXPECT_TRUE(image->GetTopRightPoint()->Equals(PDFVector::Make(35, 7)));
  EXPECT_TRUE(image->GetBottomLeftPoint()->Equals(PDFVector::Make(5, 27)));
  EXPECT_TRUE(image->GetBottomRightPoint()->Equals(PDFVector::Make(35, 27)));
  EXPECT_TRUE(image->GetCenterPoint()->Equals(PDFVector::Make(20, 17)));
  EXPECT_TRUE(image->GetTopLeftPoint()->Equals(PDFVector::Make(5, 7)));

  // Without a picture the stored value is all there is.
  auto empty = std::make_shared<PDFPictureImage>(nullptr, 5, 7, -3, 0);
  EXPECT_EQ(empty->GetWidth(), -3);
  EXPECT_TRUE(empty->GetTopRightPoint()->Equals(PDFVector::Make(2, 7)));
}

// Each adjustment adds to the position: 10 − 5 = 5 and 10 + 2.5 = 12.5.
TEST(PDFPictureImageGeometry, AdjustMovesThePosition) {
  auto image = std::make_shared<PDFPictureImage>(nullptr, 10, 10, 1, 1);
  image->AdjustLeft(-5.0);
  image->AdjustTop(2.5);
  EXPECT_EQ(image->Left(), 5);
  EXPECT_EQ(image->Top(), 12.5);
  EXPECT_EQ(image->GetLeft(), 5);
  EXPECT_EQ(image->GetTop(), 12.5);
}

// An image that handles neither of the base's own hooks.
class BareImage : public PDFImageBase {
public:
  // The arguments are left, top, display width and display height, as the hooks test below reads
  // them back.
  BareImage() : PDFImageBase(1, 2, 3, 4) {}
};

// Position does not count, but both stored sizes and the kind of image do. Two picture images
// without pictures match each other.
TEST(PDFPictureImageMatching, SamenessNeedsPictureImagesOfOnePictureAtOneStoredSize) {
  auto picture = std::make_shared<fw::Picture>(4, 4);
  auto image = std::make_shared<PDFPictureImage>(picture, 0, 0, 10, 20);
  auto elsewhere = std::make_shared<PDFPictureImage>(picture, 99, 99, 10, 20);
  auto wider = std::make_shared<PDFPictureImage>(picture, 0, 0, 11, 20);
  auto taller = std::make_shared<PDFPictureImage>(picture, 0, 0, 10, 21);
  auto bare = std::make_shared<BareImage>();

  EXPECT_TRUE(image->Matches_(elsewhere));
  EXPECT_FALSE(image->Matches_(wider));
  EXPECT_FALSE(image->Matches_(taller));
  EXPECT_FALSE(image->Matches_(bare));
  EXPECT_TRUE(std::make_shared<PDFPictureImage>(nullptr, 0, 0, 1, 1)
                  ->Matches_(std::make_shared<PDFPictureImage>(nullptr, 5, 5, 1, 1)));
}

// With neither hook handled, the format is 0, the data is empty, and an image does not even match
// itself.
TEST(PDFImageBaseHooks, WithoutHandlersHasNoDataAndMatchesNothing) {
  auto bare = std::make_shared<BareImage>();
  EXPECT_EQ(bare->Left(), 1);
  EXPECT_EQ(bare->Top(), 2);
  EXPECT_EQ(bare->DisplayWidth(), 3);
  EXPECT_EQ(bare->DisplayHeight(), 4);
  EXPECT_EQ(bare->ImageFormat(), 0);
  EXPECT_EQ(bare->ImageData_(), "");
  EXPECT_FALSE(bare->Matches_(bare));
}

}  // namespace
