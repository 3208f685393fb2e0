#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "framework/core/MessageSocket.h"
#include "framework/media/HelperFault.h"
#include "framework/media/PictureHelperPool.h"
#include "framework/media/PictureHelperWatch.h"

namespace fw {

// A helper of a pool taken for one file, ready and fit for it: given back for the next file
// when the conversation ended as it should, ended otherwise (a crash, a limit, a
// conversation out of shape, or anything its watch ends it for: a helper that stood still,
// worked past its time, did not answer within the wall-clock bound or held more memory or
// threads than it may).
class PictureHelperLease {
public:
  explicit PictureHelperLease(PictureHelperPool& pool);
  ~PictureHelperLease();
  PictureHelperLease(const PictureHelperLease&) = delete;
  PictureHelperLease& operator=(const PictureHelperLease&) = delete;

  explicit operator bool() const { return static_cast<bool>(mHelper); }
  // Why there is none: the pool ended, or helpers cannot work; None where one was taken.
  HelperFault Fault() const { return mHelper.Fault; }
  MessageSocket& Socket() { return mHelper.Process->Socket(); }

  // For another round of the same file: the helper held where the last round left it
  // healthy, another where it ended or said it would.
  void Renew();
  // For the same file once more where it reached no living helper: the helper ended, and a
  // new one (PictureHelperPool::Kind::New) taken in its place, as the file may be what ends
  // them and is tried by one that no other file left in any state.
  void RenewWithNew();

  // A conversation about a file of `fileBytes` begins: until it ends where the helper waits
  // for the next file (Healthy), the helper is not to be trusted with another. Its limits
  // are set for the file before it is handed over: its processor time from now on, its data
  // memory without a grant and what it may hold, the file's pages among it; and its watch
  // begins, which holds the whole answer, every message of it, to one wall-clock bound.
  // False where they cannot be set.
  bool Begin(int64_t fileBytes);
  // The file's decode is granted `memory` in all, the file's bytes among them, which the
  // helper maps read-only and the data limit does not count: set before the grant is sent,
  // as the helper decodes as soon as it has it.
  bool Grant(int64_t memory);
  // The conversation ended where the helper waits for the next file, as it says; one its
  // watch found gone or past a bound meanwhile is ended all the same.
  void Healthy();

  // The helper's next message, of at most `mostBytes`, waited for while its watch lets it.
  std::optional<MessageSocket::Message> Answer(size_t mostBytes);
  // Whether the last Answer came to nothing before its first byte as the helper was gone,
  // not ended by its watch for a bound.
  bool GoneBeforeAByte() const { return mWatch && mWatch->GoneBeforeAByte(); }

private:
  void take(PictureHelperPool::Kind kind = PictureHelperPool::Kind::Any);
  // One whose processor time would run out within the file is replaced before it, as is one
  // that ended while it rested (killed from outside).
  bool fitForAFile() const;
  int64_t fileSeconds() const;
  void end();

  PictureHelperPool& mPool;
  PictureHelperPool::Helper mHelper;
  bool mHealthy = false;
  int64_t mFileBytes = 0;
  // From the moment the file was handed over.
  std::optional<PictureHelperWatch> mWatch;
};

}  // namespace fw
