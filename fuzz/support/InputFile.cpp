/*
 * Writes a fuzz input to disk for readers that take a file, either as a fresh temporary file or as
 * the sidecar "._NAME" in the same folder as such a file. Each write goes through a binary stream
 * whose close is checked, and any failed step ends in stop().
 */
#include "support/InputFile.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "framework/core/BinaryStream.h"

namespace fuzz {

namespace {
// Names the failed step on the error output before aborting.
[[noreturn]] void stop(const char* why) {
  std::fprintf(stderr, "fuzz::InputFile: %s\n", why);
  std::abort();
}
}  // namespace

std::unique_ptr<fw::TemporaryFile> InputFile(const uint8_t* data, size_t size, const std::string& suffix) {
  auto file = fw::TemporaryFile::Create(suffix);
  if (!file) stop("no temporary file can be made");
  auto stream = file->Item().OpenAsBinaryFile(true);
  if (!stream) stop("the temporary file cannot be opened");
  stream->Write(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!stream->Close()) stop("the input could not be written");
  return file;
}

std::shared_ptr<fw::FolderItem> SidecarBeside(const fw::TemporaryFile& file, std::string_view bytes) {
  const auto folder = file.Item().Parent();
  const auto sidecar = folder ? folder->Child("._" + file.Item().Name()) : nullptr;
  if (!sidecar) stop("no sidecar can be named");
  auto stream = sidecar->CreateBinaryFile("");
  if (!stream) stop("the sidecar cannot be made");
  stream->Write(bytes);
  if (!stream->Close()) stop("the sidecar could not be written");
  return sidecar;
}

}  // namespace fuzz
