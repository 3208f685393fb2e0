#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/FolderRefused.h"
#include "framework/core/PrivateFolder.h"
#include "framework/media/Picture.h"
#include "page/PicturePlaces.h"

// What the main window knows of its page besides where the pictures were drawn: the
// store and its captions, the page's place on the canvas, the grid, the pointed cell and
// the pictures made from the page. The window's helpers each take it, and the editing
// windows read and write it through the window.
struct PageState {
  // The item dropped last.
  std::shared_ptr<fw::FolderItem> f;
  // The store folder, held open as the store checked it, and how many pictures it holds.
  std::shared_ptr<fw::PrivateFolder> ff;
  // Without a store folder: the folder that could not be used and why, which the user is
  // told of.
  std::optional<fw::FolderRefused> unusableStore;
  int32_t z = 0;
  // The captions, indexed by picture number.
  std::vector<std::string> t = std::vector<std::string>(PicturePlaces::kArrayUpperBound + 1);

  // The page within the page canvas.
  int32_t randx = 0;
  int32_t randy = 0;
  int32_t randw = 0;
  int32_t randh = 0;
  // The grid's columns and rows, and the side of a cell in pixels.
  int32_t aw = 0;
  int32_t ah = 0;
  int32_t ww = 0;
  int32_t hh = 0;

  // The framed cell (column, row) and its top left on the canvas; q is 1 while the tool
  // window opened by a click on it shows; wo is the picture number the last press picked.
  int32_t mx = 0;
  int32_t my = 0;
  int32_t ma = 0;
  int32_t mb = 0;
  int32_t q = 0;
  int32_t wo = 0;

  // The page picture, the canvas picture around it, the output picture, the picture under
  // edit as read from the store, and its button-sized copy.
  std::shared_ptr<fw::Picture> blattB;
  std::shared_ptr<fw::Picture> blatt1;
  std::shared_ptr<fw::Picture> pdfbild;
  std::shared_ptr<fw::Picture> fbild;
  std::shared_ptr<fw::Picture> iconbild;
};
