#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

#include "framework/core/FolderItem.h"
#include "framework/core/PrivateFolder.h"

namespace fw {

class Picture;
class PictureHelperPool;

// The store's files that are not in its own format, decoded by helpers of a pool one at a
// time on a thread of their own, so that none of the page's readers (its render, a click,
// an edit, the window's thread among them) ever waits for a helper. Each file, as it stands
// (its place and content stamp), is decoded once a run, whether it gives a picture or not,
// and read only inside the folder held open that it was asked for in.
class StoredPictureDecodes {
public:
  // A store file's picture that a helper decoded, with the folder, name and content stamp it
  // was asked for, and its path (folder and name) for naming it.
  struct StoredPicture {
    std::shared_ptr<const PrivateFolder> Folder;
    std::string Name;
    std::filesystem::path Path;
    FolderItem::ContentStamp Stamp;
    std::shared_ptr<Picture> Decoded;
  };

  explicit StoredPictureDecodes(PictureHelperPool& pool) : mPool(pool) {}
  // Waits for the decode under way, which its pool's EndAll cuts short.
  ~StoredPictureDecodes();
  StoredPictureDecodes(const StoredPictureDecodes&) = delete;
  StoredPictureDecodes& operator=(const StoredPictureDecodes&) = delete;

  // The entry `name` of the folder decoded to fit side x side, once a run as it stands;
  // asked again, nothing. The folder is kept until then.
  void Ask(std::shared_ptr<const PrivateFolder> folder, const std::string& name, int32_t side);
  // How many files were asked for so far, for measuring and testing.
  int64_t AskedSoFar();
  // Called on the decoding thread each time a picture is ready to be taken (with Take, on
  // the caller's own thread); nullptr for none. Once this returns, a listener replaced is
  // no longer called.
  void Listen(std::function<void()> listener);
  // The pictures decoded since the last call, oldest first.
  std::vector<StoredPicture> Take();
  // Waits until every file asked for so far has been decoded or has failed, at most
  // `patience`: whether none is left, for testing.
  bool AwaitDecoded(std::chrono::milliseconds patience);
  // No file is decoded from now on: the program is closing.
  void Close();

private:
  struct Key {
    std::filesystem::path path;
    FolderItem::ContentStamp stamp;
    bool operator<(const Key& other) const;
  };
  struct Request {
    Key key;
    std::shared_ptr<const PrivateFolder> folder;
    std::string name;
    int32_t side = 0;
  };

  void decode(std::stop_token stop);

  PictureHelperPool& mPool;
  std::mutex mMutex;
  std::condition_variable_any mChanged;
  std::set<Key> mSeen;
  std::deque<Request> mQueue;
  int64_t mAsked = 0;
  bool mClosed = false;
  // A file taken from the queue and not yet done with.
  bool mDecoding = false;
  // Told each time a decode ends and when the queue is dropped.
  std::condition_variable mDone;
  // Handed over under mMutex, which the taker's thread holds too.
  std::vector<StoredPicture> mDecoded;
  // Held while the listener runs, so that one taken away is no longer called once Listen
  // returned.
  std::mutex mListening;
  std::function<void()> mListener;
  std::jthread mThread;
};

}  // namespace fw
