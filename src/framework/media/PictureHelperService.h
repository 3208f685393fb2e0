#pragma once

#include <cstdint>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>

#include "framework/media/PictureDecoder.h"

namespace fw {

class MessageSocket;
class Picture;

// The picture helper process's side of its socket: one outside picture file at a time,
// handed over already opened, decoded under limits the operating system holds and answered
// as the fitted picture alone. Whatever a decoder library then does with the file, it does
// in this process: memory beyond the grant fails to allocate, processor time beyond
// kProcessorSeconds ends the process, and a crash ends it too; the program sees only a file
// that gave no picture.
//
// The conversation, one file at a time:
//   program: kOpen {side, length, memory, seconds} with the open file
//   helper:  kAsk {memory}                 what the header lets estimate for the decode
//   program: kGrant {memory} | kRefuse     from the program's memory budget
//   helper:  kPicture {staying, width, height, pixels} | kNoPicture {staying}
// A helper that answers nothing for its header (a file it could not read) answers
// kNoPicture at once. `staying` is 0 where the helper ends after this answer.
class PictureHelperService {
public:
  enum Kind : uint32_t { kOpen = 1, kAsk, kGrant, kRefuse, kPicture, kNoPicture };

  // What the helper may take beyond its grant and its own size at rest: the decoders' state
  // (libjpeg's tables, zlib's window, Qt's reader objects) and the header read's small
  // allocations.
  static constexpr int64_t kFixedStateBytes = int64_t{16} << 20;
  // The processor time a file may take, header read and decode together: a few seconds of
  // one core, well above the largest honest picture the limits let through. The sanitizers'
  // builds run the program's own code (the row-by-row PNG reduction, the fit) several times
  // slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr int64_t kProcessorSeconds = 20;
#else
  static constexpr int64_t kProcessorSeconds = 5;
#endif
  // The largest payload of a request or a grant, and of the picture answered.
  static constexpr size_t kLargestRequest = 64;

  // A message's numbers, each as 8 bytes little-endian, the way both sides write them.
  static std::string Numbers(std::initializer_list<uint64_t> numbers);

  // The function the helper runs for each file, and the tests and the fuzzers with it: the
  // bytes decoded (PictureDecoder, its memory asked of `grant`) to fit side x side, then
  // shrunk to fit it exactly as the page's store does.
  static std::shared_ptr<Picture> DecodeToFit(std::string_view bytes, int32_t side,
                                              const PictureDecoder::MemoryGrant& grant);

  // Loads every decoder plug-in once, so that what they take at their first use is part of
  // the helper's size at rest rather than of a file's grant.
  static void LoadDecoders();

  // The helper's exit status where it does not serve at all.
  enum Failure : int { kNotStartedByTheProgram = 2, kCannotHoldDecoders = 3 };

  // The helper's life: holds the decoders (DecoderSystemCalls; the error output silenced),
  // then serves the program on `socket` until it closes its end. The answer is the helper's
  // exit status.
  static int Serve(MessageSocket& socket);
  // The helper executable's main, started by the program with its process id as the one
  // argument: serves the program on HelperProcess::kSocketDescriptor, and ends with the
  // program's thread that started it.
  static int Main(int argc, char** argv);
};

}  // namespace fw
