// A picture helper that breaks the conversation in the way the file it is handed names (the
// word after the file's PNG signature), as a helper whose decoder went wrong might: it dies,
// answers garbage or answers pictures out of shape. "fine" answers a 2 x 2 picture of the
// colour in the three bytes after the word (blue, green, red), any other word no picture.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "framework/core/HelperProcess.h"
#include "framework/core/MessageSocket.h"
#include "framework/media/PictureHelperService.h"

namespace {

using fw::PictureHelperService;

constexpr size_t kSignatureBytes = 8;
constexpr size_t kWordBytes = 16;

std::string wordOf(int file) {
  char bytes[kWordBytes + 3] = {};
  const ssize_t got = ::pread(file, bytes, sizeof(bytes), kSignatureBytes);
  return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
}

bool is(const std::string& word, const std::string& name) { return word.rfind(name, 0) == 0; }

// Serves one file: false once the helper is to end.
bool serve(fw::MessageSocket& socket) {
  auto request = socket.Receive(PictureHelperService::kLargestRequest);
  if (!request || !request->Descriptor.Valid()) return false;
  const std::string word = wordOf(request->Descriptor.Get());
  if (is(word, "exits")) return false;
  if (is(word, "crashes")) std::raise(SIGSEGV);
  if (is(word, "garbage")) {
    const std::string junk(4096, '\xFF');
    return ::write(fw::HelperProcess::kSocketDescriptor, junk.data(), junk.size()) > 0;
  }
  if (is(word, "short"))  // a picture of 3 x 3 with one pixel
    return socket.Send(PictureHelperService::kPicture, PictureHelperService::Numbers({1, 3, 3, 0}).substr(0, 28));
  if (is(word, "oversized"))  // a picture far wider than asked for, its pixels all there
    return socket.Send(PictureHelperService::kPicture,
                       PictureHelperService::Numbers({1, 100000, 1}) + std::string(400000, '\0'));
  if (is(word, "asksall"))
    return socket.Send(PictureHelperService::kAsk, PictureHelperService::Numbers({UINT64_MAX}));
  if (is(word, "unknown")) return socket.Send(77, "?");
  if (is(word, "fine")) {
    std::string pixels;
    for (int i = 0; i < 4; ++i) pixels += word.substr(kWordBytes, 3) + std::string(1, '\0');
    return socket.Send(PictureHelperService::kPicture, PictureHelperService::Numbers({1, 2, 2}) + pixels);
  }
  return socket.Send(PictureHelperService::kNoPicture, PictureHelperService::Numbers({1}));
}

}  // namespace

int main() {
  fw::MessageSocket socket{fw::UniqueDescriptor(fw::HelperProcess::kSocketDescriptor)};
  while (serve(socket)) {
  }
  return 0;
}
