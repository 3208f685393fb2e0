#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/MessageSocket.h"

namespace fw {

class Picture;

// The messages between the program (PictureHelpers) and a picture helper
// (PictureHelperService), written and read here alone, so that each has one definition
// for both sides and for the tests' false helper.
//
// The conversation:
//   helper:  kReady                               once, at rest with its decoders loaded
// then one file at a time:
//   program: kOpen {side, length} with the open file
//   helper:  kAsk {memory}                         what the header lets estimate for the
//                                                  decode, the file's bytes among it
//   program: kGrant {memory} | kRefuse             from the program's memory budget
//   helper:  kPicture {staying, width, height, pixels} | kNoPicture {staying}
// A helper that answers nothing for its header (a file it could not read) answers
// kNoPicture at once; `staying` 0 says it ends after this answer. Each number is 8 bytes
// little-endian; the pixels are the picture's rows of 32-bit words 0x??RRGGBB end to end,
// in the byte order of the one machine both sides run on.
//
// A reading answers nothing for a message of another kind or out of shape.
class PictureHelperMessages {
public:
  enum Kind : uint32_t { kOpen = 1, kAsk, kGrant, kRefuse, kPicture, kNoPicture, kReady };

  // The largest payload of any message but a picture.
  static constexpr size_t kLargestRequest = 64;
  // The largest side of a picture asked for.
  static constexpr int32_t kLargestSide = 4096;
  // The largest payload of a helper's answer for a picture fitted to side x side.
  static size_t LargestAnswer(int32_t side);

  static bool SendReady(MessageSocket& socket);
  static bool IsReady(const MessageSocket::Message& message);

  struct Open {
    int32_t Side = 0;
    int64_t Length = 0;
  };
  // `file` goes with it; a request read without one is out of shape.
  static bool SendOpen(MessageSocket& socket, const Open& open, int file);
  static std::optional<Open> ReadOpen(const MessageSocket::Message& message);

  static bool SendAsk(MessageSocket& socket, uint64_t memory);
  static std::optional<uint64_t> ReadAsk(const MessageSocket::Message& message);

  static bool SendGrant(MessageSocket& socket, int64_t memory);
  static bool SendRefuse(MessageSocket& socket);
  // The memory granted; nothing for a refusal.
  static std::optional<int64_t> ReadGrant(const MessageSocket::Message& message);

  // A picture as the message carries it, whatever its shape.
  struct Pixels {
    uint64_t Width = 0;
    uint64_t Height = 0;
    std::string Bytes;
  };
  static Pixels PixelsOf(const Picture& picture);
  static bool SendPicture(MessageSocket& socket, bool staying, const Pixels& pixels);
  static bool SendNoPicture(MessageSocket& socket, bool staying);

  struct Answer {
    bool Staying = false;
    // None for kNoPicture.
    std::shared_ptr<Picture> Fitted;
  };
  // A picture answered is no larger than side x side, all its pixels there, every one
  // opaque.
  static std::optional<Answer> ReadAnswer(const MessageSocket::Message& message, int32_t side);
};

}  // namespace fw
