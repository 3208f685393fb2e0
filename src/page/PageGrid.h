#pragma once

#include <cstdint>

// The grid of the page, chosen from the number of store files by a fixed table: from
// 1 x 1 for one picture to 13 x 19 from 217 on; 0 x 0 for none. Never fewer rows than
// columns, never fewer cells than pictures up to 247.
class PageGrid {
public:
  int32_t Columns = 0;
  int32_t Rows = 0;

  static PageGrid For(int32_t storeFiles);
  // The side of one cell in whole pixels: `length` divided among `cells`, made an Int32 by
  // the one conversion rule; 0 for a grid without cells.
  static int32_t CellSide(int32_t length, int32_t cells);
};
