#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/media/PictureDecoder.h"

namespace fw {

class MessageSocket;
class Picture;

// The picture helper process's side of its socket: one outside picture file at a time,
// handed over already opened, decoded under limits the operating system holds and answered
// as the fitted picture alone (PictureHelperMessages). Whatever a decoder library then does
// with the file, it does in this process, whose limits the program sets from outside
// (PictureHelpers): memory beyond the grant fails to allocate, processor time beyond
// kProcessorSeconds ends the process, and a crash ends it too; the program sees only a file
// that gave no picture.
class PictureHelperService {
public:
  // What the helper may take beyond its own size at rest and what it was granted for
  // decoding: the decoders' state (libjpeg's tables, zlib's window, Qt's reader objects) and
  // the header read's small allocations. The file, mapped read-only, is not counted.
  static constexpr int64_t kFixedStateBytes = int64_t{16} << 20;
  // The processor time a file may take, header read and decode together: a few seconds of
  // one core, well above the largest honest picture the limits let through. The sanitizers'
  // builds run the program's own code (the row-by-row PNG reduction, the fit) several times
  // slower, and map memory of their own for every allocation that the data limit counts:
  // their helpers are held to wider limits (PictureHelpers) and kept whatever a decoder
  // left in them. ThreadSanitizer's the most: a 6000 x 6000 PNG takes 11 s of processor
  // there against 2 s in the plain build, and twice that again beside other such runs,
  // whose cores share caches with it.
#if defined(__SANITIZE_THREAD__)
  static constexpr int64_t kProcessorSeconds = 40;
  static constexpr bool kUnderSanitizer = true;
#elif defined(__SANITIZE_ADDRESS__)
  static constexpr int64_t kProcessorSeconds = 20;
  static constexpr bool kUnderSanitizer = true;
#else
  static constexpr int64_t kProcessorSeconds = 5;
  static constexpr bool kUnderSanitizer = false;
#endif

  // The function the helper runs for each file, and the tests and the fuzzers with it: the
  // bytes decoded (PictureDecoder, its memory asked of `grant`) to fit side x side, then
  // shrunk to fit it exactly as the page's store does.
  static std::shared_ptr<Picture> DecodeToFit(std::string_view bytes, int32_t side,
                                              const PictureDecoder::MemoryGrant& grant);

  // Qt's pool has a thread per core; a helper keeps no more than these. Its conversions of a
  // large picture go by memory more than by the processor: one of 64 million pixels from
  // grey to 32 bits took about half as long on four threads as on one, and no less on eight
  // (60 to 75 ms on a busy machine of eight cores); and the program runs a helper per core
  // besides. Each thread is a process id of the machine's.
  static constexpr int kMostPoolThreads = 8;

  // Loads every decoder plug-in once, so that what they take at their first use is part of
  // the helper's size at rest rather than of a file's grant, and starts every thread of
  // Qt's pool that a decode may use: none can start once the decoders are held.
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
