#pragma once

#include <chrono>
#include <cstdint>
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
  // The next message of at most `mostBytes` of payload, waiting no longer than `patience`
  // for it to begin and to end (nullopt: for ever). `silent`, where given, tells whether
  // nothing came at all within the patience: only then may the caller wait again, as the
  // socket is still at a message's start.
  std::optional<Message> Receive(size_t mostBytes,
                                 std::optional<std::chrono::milliseconds> patience = std::nullopt,
                                 bool* silent = nullptr);

private:
  enum class Read { Whole, TimedOut, Failed };
  // Fails at the end of the socket or on an error; `read` counts what came before it did.
  Read readExactly(char* into, size_t length, std::optional<std::chrono::steady_clock::time_point> deadline,
                   UniqueDescriptor* descriptor, size_t& read);

  UniqueDescriptor mSocket;
};

struct MessageSocket::Pair {
  MessageSocket Ours;
  UniqueDescriptor Theirs;
};

}  // namespace fw
