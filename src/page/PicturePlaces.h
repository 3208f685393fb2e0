#pragma once

#include <cstdint>
#include <vector>

// Where the page's last render drew each picture and its caption, in pixels of the page
// picture, indexed by picture number (index 0 is no picture). The render writes them; the
// output picture draws at four times these places, so it shows the page as last seen.
struct PicturePlaces {
  static constexpr int32_t kArrayUpperBound = 250;

  // How many pictures the last render placed, from picture 1 on; 0 on the title page and
  // after "New". A load stores pictures ahead of the page; their places are older ones
  // (or none) until the page is rendered again, so pointing and the output stop here.
  int32_t placed = 0;

  // The picture's top left and size.
  std::vector<int32_t> x = std::vector<int32_t>(kArrayUpperBound + 1);
  std::vector<int32_t> y = std::vector<int32_t>(kArrayUpperBound + 1);
  std::vector<int32_t> w = std::vector<int32_t>(kArrayUpperBound + 1);
  std::vector<int32_t> h = std::vector<int32_t>(kArrayUpperBound + 1);
  // The caption's start and baseline.
  std::vector<int32_t> tx = std::vector<int32_t>(kArrayUpperBound + 1);
  std::vector<int32_t> ty = std::vector<int32_t>(kArrayUpperBound + 1);
};
