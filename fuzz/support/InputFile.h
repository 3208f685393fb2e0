#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/FolderItem.h"
#include "framework/core/TemporaryFile.h"

namespace fuzz {

// For readers that take a file, not bytes: the input written to a new temporary file whose
// name ends in suffix, removed when the answer goes. A new file for every input, because
// emptying and rewriting one file makes ext4 flush it to the disk at every close. Aborts
// when the file cannot be made or written, as a reader fed stale bytes would hide a find.
std::unique_ptr<fw::TemporaryFile> InputFile(const uint8_t* data, size_t size,
                                             const std::string& suffix = "");

// For readers of a file's resource fork: bytes written as the AppleDouble sidecar "._NAME"
// beside the file. The sidecar is the caller's to delete. Aborts as InputFile does.
std::shared_ptr<fw::FolderItem> SidecarBeside(const fw::TemporaryFile& file, std::string_view bytes);

}  // namespace fuzz
