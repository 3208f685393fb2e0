#include "framework/gui/DragItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What walking the items shows: each current item's path ("-" for one that is no local
// file), the current item again after NextItem has answered False.
std::vector<std::string> walk(fw::DragItem& items) {
  auto shown = [&] {
    auto file = items.FolderItem();
    return file ? file->Path().string() : std::string("-");
  };
  std::vector<std::string> seen{shown()};
  while (items.NextItem()) seen.push_back(shown());
  seen.push_back(shown());
  return seen;
}

struct DragCase {
  std::vector<std::string> paths;  // "" stands for an item that is no local file
  std::vector<std::string> walked;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << testing::PrintToString(c.paths); }

class DragItemWalk : public testing::TestWithParam<DragCase> {};

TEST_P(DragItemWalk, ItemsInTheOrderTheDragListedThem) {
  std::vector<std::shared_ptr<fw::FolderItem>> files;
  for (const std::string& path : GetParam().paths)
    files.push_back(path.empty() ? nullptr : std::make_shared<fw::FolderItem>(path));
  fw::DragItem items(files);
  EXPECT_EQ(items.ItemCount(), static_cast<int32_t>(files.size()));
  EXPECT_EQ(walk(items), GetParam().walked);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DragItemWalk,
    testing::Values(DragCase{{}, {"-", "-"}}, DragCase{{"/p/a.jpg"}, {"/p/a.jpg", "/p/a.jpg"}},
                    DragCase{{"/p/a.jpg", "", "/p/folder"},
                             {"/p/a.jpg", "-", "/p/folder", "/p/folder"}},
                    DragCase{{"", "/p/b.png"}, {"-", "/p/b.png", "/p/b.png"}}));

}  // namespace
