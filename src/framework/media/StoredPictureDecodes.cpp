/*
 * Queues requests under mMutex and decodes them one by one on a single thread, which the first
 * accepted request starts. Each picture made is appended to mDecoded, which Take swaps out, and
 * the listener is called after mMutex is released. mSeen keeps every key accepted this run, so a
 * file as it stands is queued at most once, even when its decode failed. Close drops the queue and
 * refuses new work; the destructor then stops and joins the thread.
 */
#include "framework/media/StoredPictureDecodes.h"

#include <tuple>
#include <utility>

#include "framework/media/Picture.h"
#include "framework/media/PictureHelperDecode.h"

namespace fw {

// Path first, then each stamp field: a file whose stamp changed is a new key and is decoded again.
bool StoredPictureDecodes::Key::operator<(const Key& other) const {
  const auto tie = [](const Key& key) {
    return std::tie(key.path, key.stamp.device, key.stamp.entry, key.stamp.size, key.stamp.modifiedNanoseconds,
                    key.stamp.changedNanoseconds);
  };
  return tie(*this) < tie(other);
}

// Close comes first, so a worker finishing a decode sees mClosed and returns; request_stop then
// ends a wait on an empty queue.
StoredPictureDecodes::~StoredPictureDecodes() {
  Close();
  mThread.request_stop();
  mChanged.notify_all();
  if (mThread.joinable()) mThread.join();
}

void StoredPictureDecodes::Ask(std::shared_ptr<const PrivateFolder> folder, const std::string& name, int32_t side) {
  if (!folder) return;
  const auto stamp = folder->EntryStamp(name);
  if (!stamp || side <= 0) return;
  Key key{folder->Path() / name, *stamp};
  {
    std::lock_guard lock(mMutex);
    // A refused request, closed or already seen, is not counted in mAsked.
    if (mClosed || !mSeen.insert(key).second) return;
    ++mAsked;
    mQueue.push_back({std::move(key), std::move(folder), name, side});
    if (!mThread.joinable()) mThread = std::jthread([this](std::stop_token stop) { decode(stop); });
  }
  mChanged.notify_all();
}

int64_t StoredPictureDecodes::AskedSoFar() {
  std::lock_guard lock(mMutex);
  return mAsked;
}

void StoredPictureDecodes::Listen(std::function<void()> listener) {
  std::lock_guard lock(mListening);
  mListener = std::move(listener);
}

std::vector<StoredPictureDecodes::StoredPicture> StoredPictureDecodes::Take() {
  std::lock_guard lock(mMutex);
  return std::exchange(mDecoded, {});
}

bool StoredPictureDecodes::AwaitDecoded(std::chrono::milliseconds patience) {
  std::unique_lock lock(mMutex);
  // Both are needed: the worker pops a request before decoding it, so an empty queue alone does
  // not mean the work is done.
  return mDone.wait_for(lock, patience, [&] { return mQueue.empty() && !mDecoding; });
}

void StoredPictureDecodes::Close() {
  {
    std::lock_guard lock(mMutex);
    mClosed = true;
    mQueue.clear();
  }
  mChanged.notify_all();
  mDone.notify_all();
}

void StoredPictureDecodes::decode(std::stop_token stop) {
  for (;;) {
    Request asked;
    {
      std::unique_lock lock(mMutex);
      // False only when a stop is requested while the queue is empty, which ends the thread.
      if (!mChanged.wait(lock, stop, [&] { return !mQueue.empty(); })) return;
      asked = std::move(mQueue.front());
      mQueue.pop_front();
      mDecoding = true;
    }
    const int64_t pixels = int64_t{asked.side} * asked.side;
    const PictureHelperDecode decode(mPool, asked.side, pixels * Picture::kSmallPictureBytesPerPixel);
    // A file no helper could answer for is not tried again either, as one that is no picture.
    auto picture = decode.OfOpened(asked.folder->OpenEntry(asked.name)).Fitted;
    const bool decoded = picture != nullptr;
    bool closed = false;
    {
      std::lock_guard lock(mMutex);
      mDecoding = false;
      closed = mClosed;
      if (decoded && !closed)
        mDecoded.push_back({asked.folder, asked.name, asked.key.path, asked.key.stamp, std::move(picture)});
    }
    mDone.notify_all();
    if (closed) return;
    if (!decoded) continue;
    std::lock_guard lock(mListening);
    if (mListener) mListener();
  }
}

}  // namespace fw
