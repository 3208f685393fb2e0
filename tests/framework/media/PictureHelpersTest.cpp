#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <future>
#include <utility>

#include "framework/core/FolderItem.h"
#include "framework/core/WorkerPool.h"
#include "framework/media/EncodedPictures.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelpers.h"
#include "support/TemporaryDirectory.h"

namespace {

constexpr int kNicest = 19;

int niceOf(int process) {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(process));
}

// The picture threads run below the window, and the helpers they start must run as they
// do, not below them once more: at the nicest value a helper gets next to no processor on a
// machine busy with anything else, and every load through it crawls.
TEST(PictureHelpersTest, AHelperStartedByAPictureThreadRunsAsNiceAsThePictureThreads) {
  testsupport::TemporaryDirectory folder;
  const auto file = folder.Path() / "small.png";
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  encodedpictures::WriteFile(file, encodedpictures::Encoded(image, "png"));

  // Whether the picture thread's helper gave the picture, and the thread's own nice value.
  std::promise<std::pair<bool, int>> opened;
  auto answer = opened.get_future();
  {
    fw::WorkerPool pool(1);
    pool.Submit([&] {
      const bool picture = fw::PictureHelpers::OpenToFit(fw::FolderItem(file), 100) != nullptr;
      opened.set_value({picture, niceOf(static_cast<int>(gettid()))});
    });
    // A pool that goes drops the jobs it has not started.
    answer.wait();
  }
  const auto [picture, threadNice] = answer.get();
  ASSERT_TRUE(picture);
  const int pictureThreads = std::min(niceOf(static_cast<int>(getpid())) + fw::WorkerPool::kNicerBy, kNicest);
  ASSERT_EQ(threadNice, pictureThreads);
  const auto helpers = fw::PictureHelpers::RunningIds();
  ASSERT_FALSE(helpers.empty());
  for (int helper : helpers) EXPECT_EQ(niceOf(helper), pictureThreads) << "helper " << helper;
}

}  // namespace
