#include "framework/media/PictureHelperDecode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "framework/media/Picture.h"
#include "framework/media/PictureHeader.h"
#include "framework/media/PictureHelperLease.h"
#include "framework/media/PictureHelperMessages.h"
#include "framework/media/PictureHelperPool.h"

namespace fw {

PictureAnswer PictureHelperDecode::Of(const FolderItem& item) const {
  if (mSide <= 0) return {};
  // Non-blocking, so that a named pipe dropped as a file does not hold the open.
  return OfOpened(UniqueDescriptor(::open(item.Path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
}

PictureAnswer PictureHelperDecode::OfOpened(UniqueDescriptor opened) const {
  if (mSide <= 0) return {};
  // A file that is no picture is told without a helper, whatever becomes of them.
  auto file = look(std::move(opened));
  if (!file) return {};
  // Taken before any memory: a thread waiting for a helper holds none, so the helpers'
  // holders never wait for it.
  PictureHelperLease helper(mPool);
  int64_t asked = file->length;
  int refusals = 0;
  int unreached = 0;
  for (bool first = true, lastUnreached = false;; first = false) {
    // The helper asked before may have ended, or said it would, with its refusal, or never
    // had the file.
    if (lastUnreached)
      helper.RenewWithNew();
    else if (!first)
      helper.Renew();
    if (!helper) return PictureAnswer::Without(helper.Fault());
    const bool atOnce = asked <= mMostAtOnce;
    MemoryBudget::Share share =
        atOnce ? Picture::DecodeBudget().Take(asked) : Picture::DecodeBudget().Acquire(asked);
    Round memory{share, atOnce};
    auto picture = ask(helper, *file, memory);
    if (!picture && mPool.Ended()) return PictureAnswer::Without(HelperFault::Ended);
    lastUnreached = memory.unreached;
    if (memory.unreached) {
      if (++unreached == kHelpersUnreached) return {};
      continue;
    }
    if (memory.refused == 0) return PictureAnswer::Of(std::move(picture));
    // The second round asks for the whole estimate; a file whose estimate grew meanwhile
    // is not chased further.
    if (++refusals == 2) return {};
    asked = std::max(memory.refused, file->length);
  }
}

std::optional<PictureHelperDecode::OutsideFile> PictureHelperDecode::look(UniqueDescriptor descriptor) {
  if (!descriptor.Valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int64_t length = status.st_size;
  if (length <= 0 || length > Picture::kLargestPictureFile) return std::nullopt;
  char first[PictureHeader::kIdentifyBytes];
  const auto wanted = static_cast<size_t>(std::min<int64_t>(length, PictureHeader::kIdentifyBytes));
  if (::pread(descriptor.Get(), first, wanted, 0) != static_cast<ssize_t>(wanted)) return std::nullopt;
  if (PictureHeader::Identify(std::string_view(first, wanted)) == PictureHeader::Format::None) return std::nullopt;
  return OutsideFile{std::move(descriptor), length};
}

std::shared_ptr<Picture> PictureHelperDecode::ask(PictureHelperLease& helper, const OutsideFile& file,
                                                  Round& round) const {
  // The file reached no living helper where the helper can no longer be watched or held
  // for it, or takes no file: it ended since it was taken.
  if (!helper.Begin(file.length) ||
      !PictureHelperMessages::SendOpen(helper.Socket(), {mSide, file.length}, file.descriptor.Get())) {
    round.unreached = true;
    return nullptr;
  }
  auto message = helper.Answer(PictureHelperMessages::kLargestRequest);
  if (!message) {
    round.unreached = helper.GoneBeforeAByte();
    return nullptr;
  }
  if (const auto asked = PictureHelperMessages::ReadAsk(*message)) {
    // The decoder refuses a file whose decode would need more before it asks: a helper
    // that asks for it is not running the decoder.
    if (*asked > static_cast<uint64_t>(Picture::kLargestDecodeMemory)) return nullptr;
    const auto memory = static_cast<int64_t>(*asked);
    const int64_t more = memory - round.share.Bytes();
    const bool granted =
        more <= 0 || (round.atOnce ? memory <= mMostAtOnce && round.share.Grow(more) : round.share.Grow(more));
    if (granted) {
      if (!helper.Grant(memory) || !PictureHelperMessages::SendGrant(helper.Socket(), memory)) return nullptr;
    } else {
      round.refused = memory;
      if (!PictureHelperMessages::SendRefuse(helper.Socket())) return nullptr;
    }
    message = helper.Answer(PictureHelperMessages::LargestAnswer(mSide));
    if (!message) return nullptr;
  }
  const auto answer = PictureHelperMessages::ReadAnswer(*message, mSide);
  if (!answer) return nullptr;
  if (answer->Staying) helper.Healthy();
  return answer->Fitted;
}

}  // namespace fw
