#include "page/PictureLoader.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BackgroundHook.h"
#include "MainWindowFixture.h"
#include "framework/core/WorkerPool.h"
#include "framework/gui/Application.h"
#include "framework/media/Picture.h"
#include "page/AfterTheNextPicture.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/Eventually.h"
#include "support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using fw::Color;

const QRgb kStripColour = qRgb(0, 204, 205);

// Distinct flat colours, so every stored picture shows which dropped file it came from.
Color colourNumber(int i) {
  return Color::RGB(static_cast<uint8_t>(40 + 50 * (i % 5)), static_cast<uint8_t>(200 - 30 * (i % 7)),
                    static_cast<uint8_t>(i % 2 == 0 ? 30 : 220));
}

void writePicture(const fs::path& path, int32_t width, int32_t height, Color colour) {
  // The extension decides nothing: every file goes through the same reader.
  ASSERT_TRUE(pagetest::solidPicture(width, height, colour)->SaveAsJPEG(fw::FolderItem(path)));
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixel-wide fill of the progress strip: its coloured pixels in the middle row.
int32_t stripFill(Window1& window) {
  const QImage strip = window.Canvas3().Grab().convertToFormat(QImage::Format_ARGB32);
  int32_t filled = 0;
  for (int x = 0; x < strip.width(); ++x)
    if (strip.pixel(x, strip.height() / 2) == kStripColour) ++filled;
  return filled;
}

// What the window showed at each yield of a running load, one entry after the other.
struct Step {
  int32_t fill;
  bool stripVisible;
  fw::MouseCursor cursor;
};

class PictureLoaderTest : public pagetest::MainWindowFixture {
protected:
  PictureLoaderTest() {
    // The first display would otherwise come up within a load's event pump.
    window.Timer1().Mode(fw::Timer::kModeOff);
  }

  std::vector<std::string> storeNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A store of `count` pictures, as earlier drops left it.
  void fillStore(int32_t count) {
    // Written directly in the store's format: a one-pixel binary PPM each, quick to make.
    for (int32_t n = 0; n < count; ++n)
      writeFile(storeFile(n), "P6\n1 1\n255\n" + std::string{char(n % 256), 2, 3});
    window.z = count;
  }

  // A real drop on the window of these files, in this order. Qt hands a drop only to the
  // widget that accepted the drag's entry. Answers whether the drop was accepted; the load
  // it starts has not run yet.
  bool dropOnly(const std::vector<QUrl>& urls) {
    QMimeData data;
    data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
    QDragEnterEvent enter(QPoint(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &event);
    return event.isAccepted();
  }
  bool dropOnly(const std::vector<fs::path>& paths) {
    std::vector<QUrl> urls;
    for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    return dropOnly(urls);
  }
  // What the event loop runs next: the load a drop started.
  static void runQueued() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
  // A drop and the load it starts, to its end.
  template <class Items>
  void drop(const Items& items) {
    dropOnly(items);
    runQueued();
  }


  testsupport::TemporaryDirectory dropped;
  Window1& window = Window1::instance();
  std::vector<Step> steps;
  pagetest::BackgroundHook recordSteps{[this] {
    if (window.Loading())
      steps.push_back({stripFill(window), window.Canvas3().Visible(), window.MouseCursor()});
  }};
};

std::vector<std::string> bildNames(int32_t from, int32_t to) {
  std::vector<std::string> names;
  for (int32_t n = from; n <= to; ++n) names.push_back("Bild" + std::to_string(n));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PictureLoaderTest, AFolderOfTenEntriesAddsItsSevenPicturesInNameOrderAndStepsTheStripTenTimes) {
  fillStore(3);
  const std::string before = contentOf(storeFile(2));
  // Ten entries in name order: seven pictures, a text, an empty file and a folder of two
  // pictures that lies below the first level and stays unread.
  const fs::path source = dropped / "holiday";
  fs::create_directories(source / "g-inner");
  writePicture(source / "g-inner" / "x.jpg", 30, 30, colourNumber(9));
  writePicture(source / "g-inner" / "y.jpg", 30, 30, colourNumber(9));
  const char* pictures[] = {"a.jpg", "b.jpg", "c.jpg", "e.jpg", "f.jpg", "h.jpg", "j.jpg"};
  for (int i = 0; i < 7; ++i) writePicture(source / pictures[i], 80 + i, 60, colourNumber(i));
  writeFile(source / "d.txt", "a note, not a picture");
  writeFile(source / "i.jpg", "");
  window.bar(1, 1);  // full, as an earlier load leaves the strip

  drop(std::vector<fs::path>{source});

  ASSERT_NE(window.f, nullptr);
  EXPECT_EQ(window.f->Path(), source);
  EXPECT_EQ(window.z, 10);
  EXPECT_EQ(storeNames(), bildNames(0, 9));
  for (int i = 0; i < 7; ++i) expectStored(3 + i, colourNumber(i));
  EXPECT_EQ(contentOf(storeFile(2)), before);

  // One step per entry, filled before the entry is read: 41 pixels more each time.
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].fill, 41 * static_cast<int32_t>(i + 1));
    EXPECT_TRUE(steps[i].stripVisible);
    EXPECT_EQ(steps[i].cursor, fw::MouseCursor::Wait);
  }
  EXPECT_FALSE(window.Canvas3().Visible());
  EXPECT_EQ(stripFill(window), 410);
  EXPECT_EQ(window.MouseCursor(), fw::MouseCursor::StandardPointer);
  EXPECT_FALSE(window.Loading());
}

TEST_F(PictureLoaderTest, ADropOfThreeFilesLoadsOnlyTheFirst) {
  std::vector<fs::path> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(dropped / ("p" + std::to_string(i) + ".jpg"));
    writePicture(files.back(), 40, 30, colourNumber(i));
  }

  drop(files);

  ASSERT_NE(window.f, nullptr);
  EXPECT_EQ(window.f->Path(), files[0]);
  EXPECT_EQ(window.z, 1);
  EXPECT_EQ(storeNames(), bildNames(0, 0));
  expectStored(0, colourNumber(0));
  // A single file loads as a folder of one: the window answers while its helper decodes
  // it, under the wait cursor beside the full strip, which goes with the load.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_TRUE(steps[0].stripVisible);
  EXPECT_EQ(steps[0].fill, window.Canvas3().Width());
  EXPECT_EQ(steps[0].cursor, fw::MouseCursor::Wait);
  EXPECT_FALSE(window.Canvas3().Visible());
  EXPECT_EQ(window.MouseCursor(), fw::MouseCursor::StandardPointer);
}

TEST_F(PictureLoaderTest, ADropWhoseFirstItemIsNoFileDoesNothing) {
  const fs::path file = dropped / "p.jpg";
  writePicture(file, 40, 30, colourNumber(0));

  drop(std::vector<QUrl>{QUrl("https://example.org/p.jpg"),
                         QUrl::fromLocalFile(QString::fromStdString(file.string()))});

  EXPECT_EQ(window.f, nullptr);
  EXPECT_EQ(window.z, 0);
  EXPECT_TRUE(storeNames().empty());
}

TEST_F(PictureLoaderTest, AnEmptyFolderLoadsNothingAndShowsNoStrip) {
  fillStore(2);
  fs::create_directory(dropped / "empty");

  drop(std::vector<fs::path>{dropped / "empty"});

  ASSERT_NE(window.f, nullptr);
  EXPECT_EQ(window.f->Path(), dropped / "empty");
  EXPECT_EQ(window.z, 2);
  EXPECT_EQ(storeNames(), bildNames(0, 1));
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(stripFill(window), 0);
  EXPECT_EQ(window.MouseCursor(), fw::MouseCursor::StandardPointer);
}

// The store holds nothing beyond the page, so a restart or a delete shows no picture that
// was not shown.
TEST_F(PictureLoaderTest, AFullPageStoresNoFurtherPicture) {
  fillStore(244);
  const fs::path source = dropped / "three";
  fs::create_directory(source);
  for (int i = 0; i < 3; ++i) writePicture(source / ("p" + std::to_string(i)), 30, 20, colourNumber(i));

  window.f = std::make_shared<fw::FolderItem>(source);
  window.laden();
  EXPECT_EQ(window.z, 245);
  EXPECT_EQ(storeNames(), bildNames(0, 244));
  expectStored(244, colourNumber(0));

  // One file onto the full page.
  window.f = std::make_shared<fw::FolderItem>(source / "p1");
  window.laden();
  EXPECT_EQ(window.z, 245);
  EXPECT_EQ(storeNames(), bildNames(0, 244));
  expectStored(244, colourNumber(0));
}

struct BarCase {
  int32_t total, i, width;
};

TEST_F(PictureLoaderTest, BarFillsTheStripsShareWithTheWidthTruncated) {
  // Four entries give 102.5, 205, 307.5 and 410; 410 / 25 * 25 comes out a hair below 410.
  const BarCase cases[] = {{3, 3, 410}, {410, 1, 1},   {4, 1, 102}, {4, 2, 205},
                           {4, 3, 307}, {4, 4, 410},   {25, 25, 409}, {10, 1, 41}};
  for (const BarCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + ", " + std::to_string(c.i));
    window.Canvas3().Refresh(true);
    window.bar(c.total, c.i);
    EXPECT_EQ(stripFill(window), c.width);
    // The whole height, from the left edge.
    const QImage strip = window.Canvas3().Grab().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) EXPECT_EQ(strip.pixel(0, y), kStripColour);
  }
}

// The file manager is told a drop was taken, so a drop made while a load runs waits for
// it and is loaded after it, in the order the drops came; the page then shows it as after
// any drop.
TEST_F(PictureLoaderTest, DropsMadeDuringALoadAreLoadedAfterItInTheirOrderEachFollowedByItsRender) {
  fw::Application application;  // the load's event pump runs only with one
  const fs::path first = dropped / "first", second = dropped / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  for (int i = 0; i < 120; ++i) writePicture(first / ("p" + std::to_string(i)), 8, 6, colourNumber(0));
  for (int i = 0; i < 5; ++i) writePicture(second / ("q" + std::to_string(i)), 8, 6, colourNumber(1 + i));
  const fs::path third = dropped / "third.jpg";
  writePicture(third, 8, 6, colourNumber(6));
  // The pictures the page showed when each picture was stored.
  std::vector<int32_t> shownAtEach;
  pagetest::BackgroundHook recordShown([&] {
    if (window.Loading()) shownAtEach.push_back(window.PicturesShown());
  });

  dropOnly(std::vector<fs::path>{first});
  bool acceptedDuringTheLoad = false;
  pagetest::AfterTheNextPicture(window, [&] {
    acceptedDuringTheLoad = window.Loading() && dropOnly(std::vector<fs::path>{second}) &&
                            dropOnly(std::vector<fs::path>{third});
  });
  runQueued();
  ASSERT_EQ(window.z, 120);
  // Each later load is what the event loop runs next after the one before.
  ASSERT_TRUE(testsupport::Eventually([&] {
    runQueued();
    return window.z == 126 && !window.Loading();
  })) << window.z << " stored";

  EXPECT_TRUE(acceptedDuringTheLoad);
  EXPECT_EQ(storeNames(), bildNames(0, 125));
  expectStored(119, colourNumber(0));
  for (int i = 0; i < 5; ++i) expectStored(120 + i, colourNumber(1 + i));
  expectStored(125, colourNumber(6));
  ASSERT_EQ(window.f->Path(), third);
  // Each later drop's load began on the page rendered after the one before.
  ASSERT_EQ(shownAtEach.size(), 126u);
  EXPECT_EQ(shownAtEach[120], 120);
  EXPECT_EQ(shownAtEach[125], 125);
  EXPECT_EQ(window.PicturesShown(), 126);
}

struct StopCase {
  const char* name;
  std::function<void(Window1&)> stop;
  int32_t storedAfter;
};

// "New" and the close button discard the store, and with it what was still to come. Each
// case's load starts afresh after the one before; the close comes last, as it ends the page.
TEST_F(PictureLoaderTest, AStopEndsTheLoadBeforeItsNextEntryAndDropsTheDropsWaitingForIt) {
  const StopCase cases[] = {
      {"a stop", [](Window1& w) { w.StopLoading(); }, 1},
      {"New", [](Window1& w) { click(w.loeschen()); }, 0},
      {"the close button", [](Window1& w) { click(w.aus()); }, 1},
  };
  fw::Application application;  // the load's event pump runs only with one
  const fs::path first = dropped / "first", second = dropped / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  for (int i = 0; i < 3; ++i) writePicture(first / ("p" + std::to_string(i)), 30, 20, colourNumber(i));
  for (int i = 0; i < 2; ++i) writePicture(second / ("q" + std::to_string(i)), 30, 20, colourNumber(5));
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    emptyStore();
    window.z = 0;
    steps.clear();
    // The render "New" sets going for a second later would come up within this load, and
    // its yields would count as steps: the cases follow each other, however slowly.
    window.Timer1().Mode(fw::Timer::kModeOff);

    dropOnly(std::vector<fs::path>{first});
    // Runs in the event pump after the first entry, as a drop and a "New" would.
    bool ranInsideTheLoad = false;
    pagetest::AfterTheNextPicture(window, [&] {
      ranInsideTheLoad = window.Loading();
      dropOnly(std::vector<fs::path>{second});
      c.stop(window);
    });
    runQueued();
    // What the load's end left to do next.
    runQueued();

    EXPECT_TRUE(ranInsideTheLoad);
    ASSERT_NE(window.f, nullptr);
    EXPECT_EQ(window.f->Path(), first);
    EXPECT_EQ(window.z, c.storedAfter);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FALSE(window.Canvas3().Visible());
    EXPECT_EQ(window.MouseCursor(), fw::MouseCursor::StandardPointer);
    EXPECT_FALSE(window.Loading());
  }
}

// The pointer leaves the page in the middle of a load, which renders the page again with
// the grid chosen before the load: the title page stays the title page, and a page of
// pictures keeps them; never a blank sheet.
TEST_F(PictureLoaderTest, ThePageKeepsWhatItShowedWhenThePointerLeavesItDuringALoad) {
  struct Case {
    const char* name;
    int32_t before;  // pictures on the page before the drop
  };
  const Case cases[] = {{"title page", 0}, {"page of one picture", 1}};
  fw::Application application;  // the load's event pump runs only with one
  const fs::path folder = dropped / "folder";
  fs::create_directory(folder);
  for (int i = 0; i < 3; ++i) writePicture(folder / ("p" + std::to_string(i)), 200, 150, colourNumber(1));
  const QRect page(20, 20, 380, 560);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyStore();
    for (int32_t n = 0; n < c.before; ++n)
      storePicture(n, pagetest::solidPicture(200, 150, qRgb(200, 30, 30)));
    window.z = c.before;
    window.rechnen();
    window.zeigen();
    const QImage shownBefore = window.blatt().Grab().copy(page);
    const bool printShownBefore = window.drucken().Visible();

    dropOnly(std::vector<fs::path>{folder});
    QImage shownDuring;
    bool printShownDuring = false;
    pagetest::AfterTheNextPicture(window, [&] {
      leave(window.blatt());
      shownDuring = window.blatt().Grab().copy(page);
      printShownDuring = window.drucken().Visible();
    });
    runQueued();

    ASSERT_FALSE(shownDuring.isNull()) << "the load ended before the pointer left";
    EXPECT_EQ(shownDuring, shownBefore);
    EXPECT_EQ(printShownDuring, printShownBefore);
    // After the load the page shows them all.
    EXPECT_EQ(window.PicturesShown(), c.before + 3);
  }
}

// Closing the window through the window system while a folder loads: the close arrives in
// the load's event pump, and the window may go only after the drop handler has returned.
TEST_F(PictureLoaderTest, AWindowClosedDuringALoadIsReleasedOnlyAfterTheDropHandlerReturns) {
  fw::Application application;  // the load's event pump runs only with one
  const fs::path folder = dropped / "folder";
  fs::create_directory(folder);
  for (int i = 0; i < 5; ++i) writePicture(folder / ("p" + std::to_string(i)), 30, 20, colourNumber(i));

  dropOnly(std::vector<fs::path>{folder});
  bool closedInsideTheLoad = false;
  QTimer::singleShot(0, [&] {
    window.Widget()->close();
    closedInsideTheLoad = window.Loading() && fw::Window::Open<Window1>() == nullptr;
  });
  runQueued();
  fw::SetBackgroundTaskHook({});  // the steps hook reads the window, which goes now

  EXPECT_TRUE(closedInsideTheLoad);
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
  // The release comes with the next round of the event loop, after the handler ended.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(fw::Window::Open<Window1>(), nullptr);
}

// A JPEG whose header claims 60000 x 60000 pixels over the data of a tiny one.
std::string jpegClaimingHugeSize(const fs::path& scratch) {
  writePicture(scratch, 16, 16, colourNumber(0));
  std::string bytes = contentOf(scratch);
  fs::remove(scratch);
  const size_t frame = bytes.find("\xFF\xC0", 2);
  if (frame == std::string::npos || frame + 9 > bytes.size()) return bytes;
  for (size_t at : {frame + 5, frame + 7}) {
    bytes[at] = static_cast<char>(0xEA);  // 60000 = 0xEA60
    bytes[at + 1] = static_cast<char>(0x60);
  }
  return bytes;
}

struct BadItem {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// Every kind of item that must be passed over: none may block the load, none may reach
// the store.
std::vector<BadItem> badItems() {
  std::vector<BadItem> items = {
      {"truncated.jpg",
       [](const fs::path& p) {
         writePicture(p, 400, 300, colourNumber(3));
         const std::string whole = contentOf(p);
         writeFile(p, whole.substr(0, whole.size() * 2 / 3));
       }},
      {"zero.jpg", [](const fs::path& p) { writeFile(p, ""); }},
      {"text.jpg", [](const fs::path& p) { writeFile(p, "no picture"); }},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
      {"huge.jpg", [](const fs::path& p) { writeFile(p, jpegClaimingHugeSize(p)); }},
  };
  // Root reads a file whatever its permissions say.
  if (::geteuid() != 0) {
    items.push_back({"unreadable.jpg", [](const fs::path& p) {
                       writePicture(p, 40, 30, colourNumber(4));
                       fs::permissions(p, fs::perms::none);
                     }});
  }
  return items;
}

TEST_F(PictureLoaderTest, ADroppedItemThatIsNoPictureSavesNothingAndKeepsTheStore) {
  fillStore(2);
  const std::string before = contentOf(storeFile(1));
  for (const BadItem& item : badItems()) {
    SCOPED_TRACE(item.name);
    const fs::path path = dropped / item.name;
    item.make(path);
    drop(std::vector<fs::path>{path});
    ASSERT_NE(window.f, nullptr);
  EXPECT_EQ(window.f->Path(), path);
    EXPECT_EQ(window.z, 2);
    EXPECT_EQ(storeNames(), bildNames(0, 1));
  }
  EXPECT_EQ(contentOf(storeFile(1)), before);
}

TEST_F(PictureLoaderTest, AFolderWithBadEntriesLoadsOnlyItsPictures) {
  fillStore(1);
  const std::string before = contentOf(storeFile(0));
  const fs::path source = dropped / "mixed";
  fs::create_directory(source);
  const std::vector<BadItem> bad = badItems();
  for (const BadItem& item : bad) item.make(source / item.name);
  // Names that sort before and after all the bad ones.
  writePicture(source / "0-first.jpg", 40, 30, colourNumber(0));
  writePicture(source / "zz-last.jpg", 40, 30, colourNumber(1));

  window.f = std::make_shared<fw::FolderItem>(source);
  window.laden();

  EXPECT_EQ(window.z, 3);
  EXPECT_EQ(storeNames(), bildNames(0, 2));
  EXPECT_EQ(contentOf(storeFile(0)), before);
  expectStored(1, colourNumber(0));
  expectStored(2, colourNumber(1));
  EXPECT_EQ(steps.size(), bad.size() + 2);
}

struct SizeCase {
  int32_t width, height;
};

// Reading a photo at its reduced size must leave the store with the picture size that the
// full photo shrunk to 500 x 500 gives.
TEST_F(PictureLoaderTest, APhotoIsStoredAtTheSizeTheWholePhotoShrinksTo) {
  const SizeCase cases[] = {{4000, 3000}, {4001, 3001}, {3024, 4032}, {8000, 500}, {1000, 999},
                            {640, 480}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const fs::path file = dropped / "photo.jpg";
    writePicture(file, c.width, c.height, colourNumber(c.width % 7));
    const auto whole = PictureStore::FitShrinking(fw::Picture::Open(fw::FolderItem(file)), 500, 500);
    ASSERT_NE(whole, nullptr);

    window.f = std::make_shared<fw::FolderItem>(file);
    const int32_t number = window.z;
    window.laden();

    auto stored = fw::Picture::Open(fw::FolderItem(storeFile(number)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Width(), whole->Width());
    EXPECT_EQ(stored->Height(), whole->Height());
  }
}


// --- The count follows the store ---

TEST_F(PictureLoaderTest, ADropReturnsBeforeItsLoadStartsAndTheLoadRunsRightAfter) {
  const fs::path file = dropped / "p.jpg";
  writePicture(file, 40, 30, colourNumber(0));

  EXPECT_TRUE(dropOnly(std::vector<fs::path>{file}));

  // The drag's source is answered while nothing is loaded yet.
  ASSERT_NE(window.f, nullptr);
  EXPECT_EQ(window.f->Path(), file);
  EXPECT_EQ(window.z, 0);
  EXPECT_TRUE(storeNames().empty());
  EXPECT_EQ(window.MouseCursor(), fw::MouseCursor::StandardPointer);
  runQueued();
  EXPECT_EQ(window.z, 1);
  expectStored(0, colourNumber(0));
}

TEST_F(PictureLoaderTest, ASecondDropBeforeTheLoadStartsIsLoadedAfterTheFirstAndNewCancelsBoth) {
  const fs::path first = dropped / "first.jpg", second = dropped / "second.jpg";
  writePicture(first, 40, 30, colourNumber(0));
  writePicture(second, 40, 30, colourNumber(1));

  dropOnly(std::vector<fs::path>{first});
  dropOnly(std::vector<fs::path>{second});
  runQueued();
  EXPECT_EQ(window.f->Path(), first);
  EXPECT_EQ(window.z, 1);
  runQueued();
  EXPECT_EQ(window.f->Path(), second);
  EXPECT_EQ(window.z, 2);
  EXPECT_EQ(storeNames(), bildNames(0, 1));
  expectStored(0, colourNumber(0));
  expectStored(1, colourNumber(1));

  dropOnly(std::vector<fs::path>{first});
  dropOnly(std::vector<fs::path>{second});
  click(window.loeschen());
  runQueued();
  runQueued();
  EXPECT_EQ(window.z, 0);
  EXPECT_TRUE(storeNames().empty());
}

TEST_F(PictureLoaderTest, APictureDroppedInTheSecondAfterNewIsStoredAndShown) {
  fillStore(2);
  const fs::path file = dropped / "p.jpg";
  writePicture(file, 40, 30, colourNumber(3));

  click(window.loeschen());
  drop(std::vector<fs::path>{file});

  EXPECT_EQ(window.z, 1);
  EXPECT_EQ(storeNames(), bildNames(0, 0));
  expectStored(0, colourNumber(3));
  // The first display after "New" shows it in the page's one cell.
  ASSERT_TRUE(window.Timer1().FireNow());
  const Color shown = window.blattB->Surface().Pixel(190, 280);
  EXPECT_NEAR(shown.Red, colourNumber(3).Red, 6);
  EXPECT_NEAR(shown.Blue, colourNumber(3).Blue, 6);
}

TEST_F(PictureLoaderTest, APictureThatCannotBeSavedDoesNotCount) {
  fillStore(1);
  // Something the store file cannot replace stands at the next number, as a full disk
  // refuses the write.
  fs::create_directory(storeFile(1));
  const fs::path file = dropped / "p.jpg";
  writePicture(file, 40, 30, colourNumber(1));

  drop(std::vector<fs::path>{file});

  EXPECT_EQ(window.z, 1);
  EXPECT_TRUE(fs::is_directory(storeFile(1)));
}

// A store left by a run that ended without the close button (a crash, a kill, a log-out).
class PictureLoaderAfterAnEarlierRun : public pagetest::MainWindowFixture {};

TEST_F(PictureLoaderAfterAnEarlierRun, TheStoresPicturesShowAgainAndTheNextDropFollowsThem) {
  for (int32_t n = 0; n < 3; ++n) storePicture(n, pagetest::solidPicture(60, 60, colourNumber(n)));
  const std::string bild0 = contentOf(storeFile(0));

  Window1& window = Window1::instance();
  EXPECT_EQ(window.z, 3);
  ASSERT_TRUE(window.Timer1().FireNow());
  // One column of three cells, each showing its picture.
  ASSERT_EQ(window.aw, 1);
  ASSERT_EQ(window.ah, 3);
  for (int32_t n = 0; n < 3; ++n) {
    const Color shown = window.blattB->Surface().Pixel(190, window.hh * n + window.hh / 2);
    EXPECT_NEAR(shown.Red, colourNumber(n).Red, 6) << n;
    EXPECT_NEAR(shown.Green, colourNumber(n).Green, 6) << n;
  }

  testsupport::TemporaryDirectory source;
  ASSERT_TRUE(pagetest::solidPicture(40, 30, colourNumber(4))->SaveAsJPEG(fw::FolderItem(source / "p.jpg")));
  window.f = std::make_shared<fw::FolderItem>(source / "p.jpg");
  window.laden();
  EXPECT_EQ(window.z, 4);
  EXPECT_EQ(contentOf(storeFile(0)), bild0);
  EXPECT_TRUE(fs::exists(storeFile(3)));
}

TEST_F(PictureLoaderAfterAnEarlierRun, OnlyPicturesFollowingEachOtherFromBild0Count) {
  for (int32_t n : {0, 1, 3}) storePicture(n, pagetest::solidPicture(10, 10, colourNumber(n)));
  EXPECT_EQ(Window1::instance().z, 2);
}

// --- One listing of a dropped folder, in the file manager's order ---

// The listings the system has made of the watched folder (fdopendir is how a folder's
// entries are read). Every other listing passes unseen.
fs::path gWatchedFolder;
int gListings = 0;

}  // namespace

extern "C" DIR* fdopendir(int descriptor) {
  using Listing = DIR* (*)(int);
  static const Listing real = [] {
    Listing found = nullptr;
    void* symbol = ::dlsym(RTLD_NEXT, "fdopendir");
    std::memcpy(&found, &symbol, sizeof found);
    return found;
  }();
  struct stat opened {}, watched {};
  if (!gWatchedFolder.empty() && ::fstat(descriptor, &opened) == 0 &&
      ::stat(gWatchedFolder.c_str(), &watched) == 0 && opened.st_ino == watched.st_ino &&
      opened.st_dev == watched.st_dev)
    ++gListings;
  return real(descriptor);
}

namespace {

TEST_F(PictureLoaderTest, AFolderOf10000EntriesIsListedOnce) {
  const fs::path source = dropped / "many";
  fs::create_directory(source);
  for (int i = 0; i < 10000; ++i) writeFile(source / ("note" + std::to_string(i)), "");
  writePicture(source / "note5000x.jpg", 40, 30, colourNumber(2));
  gWatchedFolder = source;
  gListings = 0;
  int32_t entriesRead = 0;
  // Listed again per entry, the load would take minutes: it is stopped at the second one.
  pagetest::BackgroundHook countEntries([&] {
    ++entriesRead;
    if (gListings > 1) window.StopLoading();
  });

  window.f = std::make_shared<fw::FolderItem>(source);
  window.laden();
  gWatchedFolder.clear();

  EXPECT_EQ(gListings, 1);
  EXPECT_EQ(entriesRead, 10001);
  EXPECT_EQ(window.z, 1);
  expectStored(0, colourNumber(2));
}

TEST_F(PictureLoaderTest, AFoldersEntriesAreLoadedInTheFileManagersOrder) {
  const fs::path source = dropped / "names";
  fs::create_directory(source);
  // Byte order would give Bild1, Bild10, Bild2, a, bild3.
  const char* names[] = {"Bild10.jpg", "bild3.jpg", "Bild2.jpg", "a.jpg", "Bild1.jpg"};
  const int order[] = {4, 3, 2, 0, 1};  // each name's place in the file manager's order
  for (int i = 0; i < 5; ++i) writePicture(source / names[i], 30, 20, colourNumber(order[i]));

  window.f = std::make_shared<fw::FolderItem>(source);
  window.laden();

  EXPECT_EQ(window.z, 5);
  for (int n = 0; n < 5; ++n) expectStored(n, colourNumber(n));
}

TEST_F(PictureLoaderTest, EntriesAddedOrRemovedDuringTheLoadNeitherShiftNorRepeatTheOthers) {
  fw::Application application;  // the load's event pump runs only with one
  const fs::path source = dropped / "changing";
  fs::create_directory(source);
  for (int i = 0; i < 4; ++i) writePicture(source / ("p" + std::to_string(i) + ".jpg"), 30, 20, colourNumber(i));
  window.f = std::make_shared<fw::FolderItem>(source);
  // After the first entry a file manager adds one before it and removes the second.
  pagetest::AfterTheNextPicture(window, [&] {
    writePicture(source / "a-new.jpg", 30, 20, colourNumber(6));
    fs::remove(source / "p1.jpg");
  });
  window.laden();

  EXPECT_EQ(window.z, 3);
  expectStored(0, colourNumber(0));
  expectStored(1, colourNumber(2));
  expectStored(2, colourNumber(3));
}

}  // namespace

namespace {

// Takes a pool's one thread once it has done every job queued before, and keeps it until
// released (by itself after a minute, so that a load waiting for it still ends).
class HeldThread {
public:
  explicit HeldThread(fw::WorkerPool& pool) {
    pool.Submit([this] {
      std::unique_lock lock(mMutex);
      mHeld = true;
      mChanged.notify_all();
      mChanged.wait_for(lock, std::chrono::minutes(1), [this] { return mReleased; });
      mHeld = false;
      mEnded = true;
      mChanged.notify_all();
    });
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mHeld; });
  }
  ~HeldThread() {
    Release();
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mEnded; });
  }
  HeldThread(const HeldThread&) = delete;
  HeldThread& operator=(const HeldThread&) = delete;

  void Release() {
    std::lock_guard lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mHeld = false;
  bool mReleased = false;
  bool mEnded = false;
};

// A file changed after a picture thread read it (a download ending, a sync tool touching it)
// is read again at its turn, on a picture thread as before: the window's thread, which
// never waits for a picture helper, reads none itself and serves its events meanwhile.
TEST_F(PictureLoaderTest, AFileThatChangesBeforeItsTurnIsReadAgainOnAPictureThreadAsItNowIs) {
  fw::Application application;  // the load's event pump runs only with one
  const fs::path source = dropped / "changing";
  fs::create_directory(source);
  for (int i = 0; i < 3; ++i) writePicture(source / ("p" + std::to_string(i) + ".jpg"), 30, 20, colourNumber(i));
  window.f = std::make_shared<fw::FolderItem>(source);
  // One thread, which the load hands all three entries at its start: once the test holds
  // it, each has been read, and a read queued after that waits for the release.
  window.UseWorkers(1);
  ASSERT_GE(window.PicturesAhead(), 3);
  std::optional<HeldThread> held;
  int32_t storedAtRelease = -1;
  // Only an event served while the file is read again lets its thread go.
  QTimer release;
  release.setSingleShot(true);
  QObject::connect(&release, &QTimer::timeout, [&] {
    storedAtRelease = window.z;
    held->Release();
  });
  pagetest::BackgroundHook afterFirstEntry([&] {
    if (held || window.z != 1) return;
    held.emplace(*window.Workers());
    writePicture(source / "p1.jpg", 40, 20, colourNumber(5));
    release.start(0);
  });
  window.laden();

  EXPECT_EQ(storedAtRelease, 1);
  EXPECT_EQ(window.z, 3);
  expectStored(0, colourNumber(0));
  expectStored(1, colourNumber(5));
  expectStored(2, colourNumber(2));
}

}  // namespace
