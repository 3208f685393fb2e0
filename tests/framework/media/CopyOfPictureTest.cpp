/*
 * Checks that CopyOfPicture makes a separate picture of the same size and pixels, which can be
 * changed without touching its source, and that a null source yields null.
 */
#include "framework/media/CopyOfPicture.h"

#include <gtest/gtest.h>

#include "framework/media/Color.h"
#include "framework/media/RGBSurface.h"

namespace {

using fw::Color;

TEST(CopyOfPicture, TheCopyHoldsEveryPixelAndChangesApart) {
  // 3 x 2 with distinct corners, so a turned or shifted copy shows.
  auto source = fw::NewPicture(3, 2, 32);
  ASSERT_TRUE(source);
  const Color corners[4] = {Color::RGB(255, 0, 0), Color::RGB(0, 255, 0), Color::RGB(0, 0, 255),
                            Color::RGB(10, 20, 30)};
  fw::RGBSurface from = source->Surface();
  from.Pixel(0, 0, corners[0]);
  from.Pixel(2, 0, corners[1]);
  from.Pixel(0, 1, corners[2]);
  from.Pixel(2, 1, corners[3]);

  auto copy = fw::CopyOfPicture(source);
  ASSERT_TRUE(copy);
  // Compares the shared pointers, so the copy must be a different object.
  ASSERT_NE(copy, source);
  ASSERT_EQ(copy->Width(), 3);
  ASSERT_EQ(copy->Height(), 2);
  fw::RGBSurface to = copy->Surface();
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(to.Pixel(x, y), from.Pixel(x, y)) << x << "," << y;
  }

  to.Pixel(1, 1, Color::RGB(1, 2, 3));
  // The source's untouched middle pixel keeps its starting white after the copy is painted.
  EXPECT_EQ(source->Surface().Pixel(1, 1), Color::RGB(255, 255, 255));
}

TEST(CopyOfPicture, NoSourceGivesNoCopy) { EXPECT_EQ(fw::CopyOfPicture(nullptr), nullptr); }

}  // namespace
