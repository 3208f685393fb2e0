#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/UniqueDescriptor.h"

namespace fw {

// One end of a stream socket between the program and a helper process of its own, carrying
// whole messages: a kind, a payload, and at most one open file descriptor passed along.
// Either side may be gone at any moment: a send to a closed end fails (it raises no
// signal), and a receive answers nothing for an end closed, a message out of shape or one
// that does not come in time.
class MessageSocket {
public:
  struct Message {
    uint32_t Kind = 0;
    std::string Payload;
    // The descriptor that came with it, if any.
    UniqueDescriptor Descriptor;
  };

  explicit MessageSocket(UniqueDescriptor socket) : mSocket(std::move(socket)) {}

  // A connected pair, both ends closed at exec: one for each side.
  struct Pair;
  static std::optional<Pair> NewPair();

  int Descriptor() const { return mSocket.Get(); }

  // Whether the other end has closed, or said something unasked: a peer that is to be
  // waiting for a message of ours is then no use.
  bool Unusable() const;

  // Whole or not at all; false when the other end is gone. `descriptor` (-1 for none) is
  // passed along, the caller keeping its own.
  bool Send(uint32_t kind, std::string_view payload, int descriptor = -1);

  // Looks on while a message is awaited: called each time `Every` has passed since the wait
  // began or since it was last called, from before the message begins to its end, whether
  // bytes come meanwhile or not (a peer that sends a byte now and then is looked at all the
  // same). Once it answers false nothing more is waited for: what the peer sent before it
  // ended is its answer, so the message is still read as far as bytes are there to be read
  // without a wait, those in the socket when the look failed and any that come while they
  // are read; where they do not complete it, the socket, which may then lie within a
  // message, is no use any more.
  struct Watch {
    std::chrono::milliseconds Every;
    std::function<bool()> GoOn;
  };
  // The next message of at most `mostBytes` of payload, waiting for it to begin and to end
  // for ever, no longer than `patience`, or while `watch` lets it.
  std::optional<Message> Receive(size_t mostBytes);
  std::optional<Message> Receive(size_t mostBytes, std::chrono::milliseconds patience);
  std::optional<Message> Receive(size_t mostBytes, const Watch& watch);
  // Whether the last Receive read any byte: one that answered nothing then ended within a
  // message (cut short, or out of shape), else before its first byte (the other end closed,
  // silent until the wait was over, or given up on).
  bool LastReceiveReadAny() const { return mLastReadAny; }

private:
  // How long to wait: for ever without either.
  struct Waiting {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    const Watch* watch = nullptr;
    // When the watch was last called, or the wait began.
    std::chrono::steady_clock::time_point lastLook = std::chrono::steady_clock::now();
    // The watch answered false: only bytes there to be read without a wait are read.
    bool givenUp = false;
    bool readAny = false;
  };
  std::optional<Message> receive(size_t mostBytes, Waiting waiting);
  std::optional<Message> receiveFrame(size_t mostBytes, Waiting& waiting);
  // Whether bytes came to be read before the wait was given up, or are there to be read
  // without a wait once it was.
  bool awaitBytes(Waiting& waiting);
  // How long the next poll may wait for bytes (-1 for ever); none where the wait is over.
  static std::optional<int> pollTimeout(Waiting& waiting);
  // False at the end of the socket, on an error or once the wait is given up.
  bool readExactly(char* into, size_t length, Waiting& waiting, UniqueDescriptor* descriptor);

  UniqueDescriptor mSocket;
  bool mLastReadAny = false;
};

struct MessageSocket::Pair {
  MessageSocket Ours;
  UniqueDescriptor Theirs;
};

}  // namespace fw
