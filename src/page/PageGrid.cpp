/*
 * Finds the page's columns and rows by testing the file count against every row of a fixed table,
 * and divides a length among cells for the side of one cell.
 */
#include "page/PageGrid.h"

#include "framework/core/Conv.h"

namespace {

// Each row holds when the count is above `above` (or equal to `exactly`); the last row
// that holds decides, as the tests run in this order.
struct GridStep {
  int32_t above;
  bool exactly;
  int32_t columns, rows;
};

// For 5 files, {4, false} gives 2 x 3 and no later row holds; for 4, {4, true} gives 2 x 2 and {4,
// false} does not hold.
constexpr GridStep kSteps[] = {
    {1, true, 1, 1},     {2, true, 1, 2},     {3, true, 1, 3},     {4, true, 2, 2},
    {4, false, 2, 3},    {6, false, 2, 4},    {9, true, 3, 3},     {9, false, 3, 4},
    {12, false, 3, 5},   {16, true, 4, 4},    {16, false, 4, 5},   {20, false, 4, 6},
    {24, false, 4, 7},   {28, false, 5, 7},   {35, false, 5, 8},   {40, false, 6, 8},
    {48, false, 6, 9},   {54, false, 7, 8},   {56, false, 7, 9},   {63, false, 7, 10},
    {70, false, 7, 11},  {77, false, 8, 10},  {80, false, 8, 11},  {88, false, 8, 12},
    {96, false, 9, 11},  {99, false, 9, 12},  {108, false, 10, 12}, {120, false, 10, 13},
    {130, false, 10, 14}, {140, false, 10, 15}, {150, false, 10, 16}, {160, false, 11, 16},
    {176, false, 11, 17}, {187, false, 12, 17}, {204, false, 12, 18}, {216, false, 13, 19},
};

}  // namespace

// A count of zero or below matches no row and leaves the grid 0 x 0.
PageGrid PageGrid::For(int32_t storeFiles) {
  PageGrid grid;
  for (const GridStep& step : kSteps) {
    bool holds = step.exactly ? storeFiles == step.above : storeFiles > step.above;
    if (holds) {
      grid.Columns = step.columns;
      grid.Rows = step.rows;
    }
  }
  return grid;
}

int32_t PageGrid::CellSide(int32_t length, int32_t cells) {
  // Guards the division: no cells means side 0.
  if (cells <= 0) return 0;
  return fw::conv(static_cast<double>(length) / static_cast<double>(cells));
}
