/*
 * Table-driven checks of CropGeometry's arithmetic: the centred starting rectangle for a preview
 * size, where the handles stand around a rectangle, how each handle's drag changes the rectangle
 * within the preview and the minimum sides, and how a preview rectangle maps onto the stored
 * picture. drag sends each DragCase to the CropGeometry method for its handle. PrintTo and the
 * name lambdas make gtest report each case by its name.
 */
#include "editing/CropGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Rect = CropGeometry::Rect;
using StoreCrop = CropGeometry::StoreCrop;

// Prints a, b, w, h in that order, so a failing drag shows the rectangle it got.
std::string text(const Rect& r) {
  return "{" + std::to_string(r.a) + ", " + std::to_string(r.b) + ", " + std::to_string(r.w) +
         ", " + std::to_string(r.h) + "}";
}

// The initial rectangle of a 350 x 263 preview: quarters and halves that are not whole
// are truncated.
constexpr Rect kLandscapeStart{87, 65, 175, 131};

// Each side is halved and quartered, both truncated: 350 x 263 gives a = 350/4 = 87, b = 263/4 =
// 65, w = 175, h = 131. A side of 1 pixel halves to 0, so the rectangle can be empty.
TEST(CropGeometryTest, StartsWithTheCentredHalf) {
  struct Case {
    int32_t width, height;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {350, 263, kLandscapeStart},
      {350, 350, {87, 87, 175, 175}},
      {350, 58, {87, 14, 175, 29}},
      {1, 350, {0, 87, 0, 175}},
      {350, 1, {87, 0, 175, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CropGeometry(c.width, c.height).Initial(), c.expected)
        << c.width << " x " << c.height;
}

TEST(CropGeometryTest, HandlesStandInsideTheRectangleAgainstTheirEdges) {
  // Worked from {87, 65, 175, 131}: the first place is x = a = 87 and y = 65 + 62 + 131/2 - 8 =
  // 184. The second is x = 87 + 175/2 - 8 = 166 and y = 65 + 62 = 127.
  const CropGeometry::Handles places = CropGeometry::HandlesOn(kLandscapeStart);
  // Window coordinates: the canvas starts 62 down. The edge handles are 16 square, the
  // move handle 24; halves of odd sides are truncated.
  EXPECT_EQ(places.cpl, (CropGeometry::Place{87, 184}));
  EXPECT_EQ(places.cpo, (CropGeometry::Place{166, 127}));
  EXPECT_EQ(places.cpr, (CropGeometry::Place{246, 184}));  // right side on a + w = 262
  EXPECT_EQ(places.cpu, (CropGeometry::Place{166, 242}));  // bottom on b + h + 62 = 258
  // Half of 24 back from the centre: 87 + 87 - 12 = 162 and 127 + 65 - 12 = 180.
  EXPECT_EQ(places.ve, (CropGeometry::Place{162, 180}));
}

enum class Handle { Move, Left, Top, Right, Bottom };

struct DragCase {
  const char* name;
  int32_t width, height;  // the preview
  Rect start;
  Handle handle;
  int32_t mouseX, mouseY;  // window coordinates
  Rect expected;
};

// Each edge drag reads only the mouse coordinate across that edge; only the move uses both.
Rect drag(const DragCase& c) {
  const CropGeometry geometry(c.width, c.height);
  switch (c.handle) {
    case Handle::Move:
      return geometry.DragMove(c.start, c.mouseX, c.mouseY);
    case Handle::Left:
      return geometry.DragLeft(c.start, c.mouseX);
    case Handle::Top:
      return geometry.DragTop(c.start, c.mouseY);
    case Handle::Right:
      return geometry.DragRight(c.start, c.mouseX);
    case Handle::Bottom:
      return geometry.DragBottom(c.start, c.mouseY);
  }
  // Reached only for a value outside the enumerators.
  return {};
}

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class CropDragTest : public testing::TestWithParam<DragCase> {};

// Left and top, with the mouse 8 inside the edge: mouse x 20 puts a at 12 and keeps the right edge
// at 262, so w = 250. At x 300 the width would drop below 56, so a = 262 - 56 = 206. Mouse y 100
// gives b = 100 - 62 - 8 = 30 and h = 196 - 30 = 166. The minimum of 52 gives b = 196 - 52 = 144.
TEST_P(CropDragTest, MovesTheRectangle) {
  const DragCase& c = GetParam();
  // Right and bottom, with the edge 8 past the mouse: x 300 gives w = 308 - 87 = 221, bounded by
  // 350 - 87 = 263. y 300 gives h = 300 + 8 - 62 - 65 = 181, bounded by 263 - 65 = 198. The
  // INT_MIN and INT_MAX cases expect the same rectangles as the far but finite ones.
  const Rect moved = drag(c);
  // In the 1 pixel wide preview, a 52 wide rectangle is expected at 1 - 52 = -51, standing out to
  // the left rather than past the right edge.
  EXPECT_EQ(moved, c.expected) << text(moved);
}

// Every drag starts from the 350 x 263 preview's initial rectangle unless it needs
// another; the mouse is the centre of the dragged handle.
INSTANTIATE_TEST_SUITE_P(
    Table, CropDragTest,
    testing::Values(
        DragCase{"LeftFollowsTheMouse", 350, 263, kLandscapeStart, Handle::Left, 20, 0,
                 {12, 65, 250, 131}},
        DragCase{"LeftStopsAtZero", 350, 263, kLandscapeStart, Handle::Left, -500, 0,
                 {0, 65, 262, 131}},
        DragCase{"LeftKeeps56", 350, 263, kLandscapeStart, Handle::Left, 300, 0,
                 {206, 65, 56, 131}},
        DragCase{"LeftZeroWinsOver56", 350, 263, {10, 65, 20, 131}, Handle::Left, 300, 0,
                 {0, 65, 30, 131}},
        DragCase{"TopFollowsTheMouse", 350, 263, kLandscapeStart, Handle::Top, 0, 100,
                 {87, 30, 175, 166}},
        DragCase{"TopStopsAtZero", 350, 263, kLandscapeStart, Handle::Top, 0, -100,
                 {87, 0, 175, 196}},
        DragCase{"TopKeeps52", 350, 263, kLandscapeStart, Handle::Top, 0, 400,
                 {87, 144, 175, 52}},
        DragCase{"TopZeroWinsOver52", 350, 263, {87, 10, 175, 30}, Handle::Top, 0, 400,
                 {87, 0, 175, 40}},
        DragCase{"RightFollowsTheMouse", 350, 263, kLandscapeStart, Handle::Right, 300, 0,
                 {87, 65, 221, 131}},
        DragCase{"RightStopsAtW", 350, 263, kLandscapeStart, Handle::Right, 1000, 0,
                 {87, 65, 263, 131}},
        DragCase{"RightKeeps52", 350, 263, kLandscapeStart, Handle::Right, 0, 0,
                 {87, 65, 52, 131}},
        DragCase{"Right52WinsOverW", 350, 263, {320, 65, 20, 131}, Handle::Right, 1000, 0,
                 {320, 65, 52, 131}},
        DragCase{"BottomFollowsTheMouse", 350, 263, kLandscapeStart, Handle::Bottom, 0, 300,
                 {87, 65, 175, 181}},
        DragCase{"BottomStopsAtH", 350, 263, kLandscapeStart, Handle::Bottom, 0, 1000,
                 {87, 65, 175, 198}},
        DragCase{"BottomKeeps52", 350, 263, kLandscapeStart, Handle::Bottom, 0, 0,
                 {87, 65, 175, 52}},
        DragCase{"Bottom52WinsOverHOnAPanorama", 350, 58, {87, 14, 175, 29}, Handle::Bottom, 0,
                 1000, {87, 14, 175, 52}},
        DragCase{"MoveKeepsItsPlaceUnderTheHandle", 350, 263, kLandscapeStart, Handle::Move,
                 175, 193, {87, 65, 175, 131}},
        DragCase{"MoveStopsAtTheTopLeft", 350, 263, kLandscapeStart, Handle::Move, -1000, -1000,
                 {0, 0, 175, 131}},
        // An odd side leaves the rectangle one pixel short of the far edges.
        DragCase{"MoveStopsAtTheBottomRight", 350, 263, kLandscapeStart, Handle::Move, 5000,
                 5000, {174, 131, 175, 131}},
        DragCase{"MoveOfARectangleWiderThanThePictureStandsOutLeft", 1, 350, {0, 87, 52, 175},
                 Handle::Move, 0, 237, {-51, 87, 52, 175}},
        DragCase{"LeftFarOutsideTheWindow", 350, 263, kLandscapeStart, Handle::Left, INT_MIN, 0,
                 {0, 65, 262, 131}},
        DragCase{"RightFarOutsideTheWindow", 350, 263, kLandscapeStart, Handle::Right, INT_MAX, 0,
                 {87, 65, 263, 131}},
        DragCase{"TopFarOutsideTheWindow", 350, 263, kLandscapeStart, Handle::Top, 0, INT_MIN,
                 {87, 0, 175, 196}},
        DragCase{"BottomFarOutsideTheWindow", 350, 263, kLandscapeStart, Handle::Bottom, 0,
                 INT_MAX, {87, 65, 175, 198}},
        DragCase{"MoveFarOutsideTheWindow", 350, 263, kLandscapeStart, Handle::Move, INT_MAX,
                 INT_MIN, {174, 0, 175, 131}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// An empty expectation means that no part of the rectangle lies on the stored picture, or that a
// width to scale by is zero.
struct StoreCase {
  const char* name;
  Rect rect;
  int32_t previewWidth, storeWidth, storeHeight;
  std::optional<StoreCrop> expected;
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class CropOnStoreTest : public testing::TestWithParam<StoreCase> {};

// Only the part inside the stored picture is kept: a bottom at 14 + 52 = 66 on a 58 high picture
// leaves 44 rows, a right edge at 372 on 350 leaves 30, and a left side from -51 to 1 keeps one
// column.
TEST_P(CropOnStoreTest, CutsTheRectangleOutOfTheStoredPicture) {
  const StoreCase& c = GetParam();
  // On a 2 x 2 store picture, 298 scales to 298 * 2 / 350 = 1, while 87 scales to 0 and 175 to 1,
  // giving {0, 0, 1, 1}.
  EXPECT_EQ(CropGeometry::OnStorePicture(c.rect, c.previewWidth, c.storeWidth, c.storeHeight),
            c.expected);
}

// Worked for the first case: 87 * 500 / 350 = 124.3 gives 124, 65 gives 92.9 and so 92, 175 gives
// 250, and 131 gives 187.1 and so 187.
INSTANTIATE_TEST_SUITE_P(
    Table, CropOnStoreTest,
    testing::Values(
        // Scale 500 / 350 from the widths, each product truncated.
        StoreCase{"ScaledByTheWidths", kLandscapeStart, 350, 500, 375,
                  StoreCrop{124, 92, 250, 187}},
        StoreCase{"SameSize", {10, 20, 30, 40}, 350, 350, 350, StoreCrop{10, 20, 30, 40}},
        // The minimum height won over the panorama's bottom edge: the rows below go.
        StoreCase{"PastTheBottomIsCut", {87, 14, 175, 52}, 350, 350, 58,
                  StoreCrop{87, 14, 175, 44}},
        StoreCase{"PastTheRightIsCut", {320, 0, 52, 100}, 350, 350, 350,
                  StoreCrop{320, 0, 30, 100}},
        StoreCase{"PastTheLeftIsCut", {-51, 87, 52, 175}, 1, 1, 500, StoreCrop{0, 87, 1, 175}},
        // 2 x 2 shown at 350: the sides scale to 0 and take the one pixel they start on.
        StoreCase{"ATinyStorePictureKeepsOnePixel", {298, 298, 52, 52}, 350, 2, 2,
                  StoreCrop{1, 1, 1, 1}},
        StoreCase{"ATinyStorePictureCentred", {87, 87, 175, 175}, 350, 2, 2,
                  StoreCrop{0, 0, 1, 1}},
        // An empty rectangle moved to the right edge of a 1 pixel wide preview lies wholly
        // past the picture.
        StoreCase{"WhollyOffThePicture", {1, 87, 0, 175}, 1, 1, 500, std::nullopt},
        StoreCase{"NoPreviewWidth", kLandscapeStart, 0, 500, 375, std::nullopt},
        StoreCase{"NoStorePicture", kLandscapeStart, 350, 0, 0, std::nullopt}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

}  // namespace
