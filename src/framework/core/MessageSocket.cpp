/*
 * Sends and receives framed messages over a Unix stream socket: an 8-byte frame of kind and
 * payload length, then the payload, with at most one descriptor riding as SCM_RIGHTS on the first
 * bytes. Send loops over sendmsg until every byte is out. Receiving reads the frame, then the
 * payload, through readExactly; with a deadline or a Watch each read is preceded by a poll whose
 * timeout pollTimeout works out. One Waiting is passed by reference through every step of a
 * message, so a given-up watch, the deadline and whether anything was read carry across frame and
 * payload.
 */
#include "framework/core/MessageSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fw {

namespace {

// A message's frame: its kind and the length of its payload, in the byte order of the one
// machine both ends run on.
struct Frame {
  uint32_t kind;
  uint32_t length;
};

constexpr size_t kFrameBytes = sizeof(Frame);

// Room for the one descriptor a message may carry.
union DescriptorControl {
  // CMSG_SPACE leaves room for one int with its header and padding; the cmsghdr member aligns the
  // buffer as the CMSG macros need.
  char buffer[CMSG_SPACE(sizeof(int))];
  cmsghdr align;
};

}  // namespace

std::optional<MessageSocket::Pair> MessageSocket::NewPair() {
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of any program this process execs.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  // The first end becomes this side's MessageSocket, the second is handed back bare for the other
  // side.
  return Pair{MessageSocket(UniqueDescriptor(ends[0])), UniqueDescriptor(ends[1])};
}

bool MessageSocket::Unusable() const {
  if (!mSocket.Valid()) return true;
  pollfd state{mSocket.Get(), POLLIN | POLLRDHUP, 0};
  // With a zero timeout, waiting data, the peer's hang-up or an error all count as unusable, as
  // does a failed poll, which answers -1.
  return ::poll(&state, 1, 0) != 0;
}

bool MessageSocket::Send(uint32_t kind, std::string_view payload, int descriptor) {
  // A payload whose length would not fit the frame's 32 bits is refused.
  if (!mSocket.Valid() || payload.size() > UINT32_MAX) return false;
  Frame frame{kind, static_cast<uint32_t>(payload.size())};
  char head[kFrameBytes];
  std::memcpy(head, &frame, kFrameBytes);
  iovec parts[2] = {{head, kFrameBytes}, {const_cast<char*>(payload.data()), payload.size()}};
  msghdr message{};
  message.msg_iov = parts;
  // An empty payload sends the frame alone.
  message.msg_iovlen = payload.empty() ? 1 : 2;
  DescriptorControl control{};
  // A negative descriptor means none: no control data is attached.
  if (descriptor >= 0) {
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof(control.buffer);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
  }
  const size_t total = kFrameBytes + payload.size();
  size_t sent = 0;
  while (sent < total) {
    // MSG_NOSIGNAL turns a closed peer into a failed call instead of SIGPIPE.
    const ssize_t written = ::sendmsg(mSocket.Get(), &message, MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    sent += static_cast<size_t>(written);
    // The descriptor went with the first bytes; the rest follows as plain bytes.
    message.msg_control = nullptr;
    message.msg_controllen = 0;
    auto advance = static_cast<size_t>(written);
    // Skips the parts fully sent: with an 8-byte frame, a 100-byte payload and 20 bytes written,
    // the frame is dropped (advance 12) and the payload resumes at its byte 12.
    while (message.msg_iovlen > 0 && advance >= message.msg_iov[0].iov_len) {
      advance -= message.msg_iov[0].iov_len;
      ++message.msg_iov;
      --message.msg_iovlen;
    }
    if (message.msg_iovlen > 0) {
      message.msg_iov[0].iov_base = static_cast<char*>(message.msg_iov[0].iov_base) + advance;
      message.msg_iov[0].iov_len -= advance;
    }
  }
  return true;
}

bool MessageSocket::awaitBytes(Waiting& waiting) {
  for (;;) {
    const auto timeout = pollTimeout(waiting);
    // No timeout means the deadline has passed.
    if (!timeout) return false;
    pollfd state{mSocket.Get(), POLLIN, 0};
    const int ready = ::poll(&state, 1, *timeout);
    if (ready > 0) return true;
    // With the watch given up, the poll only checked for bytes already there; none came, so the
    // wait ends.
    if (ready == 0 && waiting.givenUp) return false;
    if (ready < 0 && errno != EINTR) return false;
  }
}

std::optional<int> MessageSocket::pollTimeout(Waiting& waiting) {
  using std::chrono::steady_clock;
  // Given up: one last look, without waiting, for bytes already sent.
  if (waiting.givenUp) return 0;
  auto now = steady_clock::now();
  int timeout = -1;
  if (waiting.watch != nullptr) {
    // The watch is asked to go on at most once per Every.
    auto nextLook = waiting.lastLook + waiting.watch->Every;
    if (now >= nextLook) {
      // A look that fails ends the wait, not what arrived before it: that is read first.
      waiting.givenUp = !waiting.watch->GoOn();
      if (waiting.givenUp) return 0;
      now = waiting.lastLook = steady_clock::now();
      nextLook = now + waiting.watch->Every;
    }
    // Rounded up, so a poll never wakes before the next look is due: 1.2 ms left polls for 2 ms.
    timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextLook - now).count());
  }
  if (waiting.deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*waiting.deadline - now);
    if (left.count() <= 0) return std::nullopt;
    // Clamped to poll's int timeout; the sooner of the next look and the deadline wins.
    const int untilDeadline = static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX));
    timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
  }
  return timeout;
}

bool MessageSocket::readExactly(char* into, size_t length, Waiting& waiting, UniqueDescriptor* descriptor) {
  size_t read = 0;
  while (read < length) {
    // With neither deadline nor watch, recvmsg simply blocks.
    if ((waiting.deadline || waiting.watch != nullptr) && !awaitBytes(waiting)) return false;
    iovec part{into + read, length - read};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    DescriptorControl control{};
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof(control.buffer);
    // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive.
    const ssize_t got = ::recvmsg(mSocket.Get(), &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 is the peer's end of stream, which fails the message wherever it comes.
    if (got <= 0) return false;
    waiting.readAny = true;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
      int passed = -1;
      std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
      // Only the frame may carry one; any other is closed at once.
      UniqueDescriptor received(passed);
      // The first descriptor kept wins; once Descriptor holds one, any later one leaves scope in
      // received and is closed.
      if (descriptor != nullptr && !descriptor->Valid()) *descriptor = std::move(received);
    }
    read += static_cast<size_t>(got);
  }
  return true;
}

std::optional<MessageSocket::Message> MessageSocket::receive(size_t mostBytes, Waiting waiting) {
  auto message = receiveFrame(mostBytes, waiting);
  // Kept even when no message is returned, recording whether any byte arrived.
  mLastReadAny = waiting.readAny;
  return message;
}

std::optional<MessageSocket::Message> MessageSocket::receiveFrame(size_t mostBytes, Waiting& waiting) {
  if (!mSocket.Valid()) return std::nullopt;
  Message message;
  char frameBytes[kFrameBytes];
  if (!readExactly(frameBytes, kFrameBytes, waiting, &message.Descriptor)) return std::nullopt;
  Frame frame{};
  std::memcpy(&frame, frameBytes, kFrameBytes);
  // A frame announcing more than mostBytes fails before the payload is allocated.
  if (frame.length > mostBytes) return std::nullopt;
  message.Kind = frame.kind;
  // A zero-length payload reads nothing: readExactly's loop does not run.
  message.Payload.resize(frame.length);
  if (!readExactly(message.Payload.data(), frame.length, waiting, nullptr)) return std::nullopt;
  return message;
}

// Blocks until a whole message arrives or the stream ends.
std::optional<MessageSocket::Message> MessageSocket::Receive(size_t mostBytes) { return receive(mostBytes, {}); }

std::optional<MessageSocket::Message> MessageSocket::Receive(size_t mostBytes, std::chrono::milliseconds patience) {
  // One deadline covers the whole message, frame and payload together, not each read.
  return receive(mostBytes, {.deadline = std::chrono::steady_clock::now() + patience, .watch = nullptr});
}

std::optional<MessageSocket::Message> MessageSocket::Receive(size_t mostBytes, const Watch& watch) {
  return receive(mostBytes, {.deadline = std::nullopt, .watch = &watch});
}

}  // namespace fw
