#include "page/PageGrid.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct GridRange {
  int32_t from, to;
  int32_t columns, rows;
};

// The page's grid for each range of store file counts; the last range is open-ended.
constexpr GridRange kRanges[] = {
    {0, 0, 0, 0},        {1, 1, 1, 1},        {2, 2, 1, 2},        {3, 3, 1, 3},
    {4, 4, 2, 2},        {5, 6, 2, 3},        {7, 8, 2, 4},        {9, 9, 3, 3},
    {10, 12, 3, 4},      {13, 15, 3, 5},      {16, 16, 4, 4},      {17, 20, 4, 5},
    {21, 24, 4, 6},      {25, 28, 4, 7},      {29, 35, 5, 7},      {36, 40, 5, 8},
    {41, 48, 6, 8},      {49, 54, 6, 9},      {55, 56, 7, 8},      {57, 63, 7, 9},
    {64, 70, 7, 10},     {71, 77, 7, 11},     {78, 80, 8, 10},     {81, 88, 8, 11},
    {89, 96, 8, 12},     {97, 99, 9, 11},     {100, 108, 9, 12},   {109, 120, 10, 12},
    {121, 130, 10, 13},  {131, 140, 10, 14},  {141, 150, 10, 15},  {151, 160, 10, 16},
    {161, 176, 11, 16},  {177, 187, 11, 17},  {188, 204, 12, 17},  {205, 216, 12, 18},
    {217, 250, 13, 19},
};

TEST(PageGridTest, EveryCountFromNoneTo250GetsTheGridOfItsRange) {
  for (int32_t n = 0; n <= 250; ++n) {
    SCOPED_TRACE(n);
    const GridRange* range = nullptr;
    for (const GridRange& candidate : kRanges) {
      if (n >= candidate.from && n <= candidate.to) range = &candidate;
    }
    ASSERT_NE(range, nullptr);
    const PageGrid grid = PageGrid::For(n);
    EXPECT_EQ(grid.Columns, range->columns);
    EXPECT_EQ(grid.Rows, range->rows);
    // Up to the fullest grid every picture has a cell, and the page stays portrait.
    if (n <= 247) {
      EXPECT_GE(grid.Columns * grid.Rows, n);
    }
    EXPECT_GE(grid.Rows, grid.Columns);
  }
}

}  // namespace
