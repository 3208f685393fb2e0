#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/FolderItem.h"

// The resource forks of files. Linux files have none, so a file's resource fork is entry 2
// of its AppleDouble sidecar: the file "._NAME" in the same folder, the form Linux tools
// give the forks of Mac files they copy. A file without a sidecar has an empty fork.
//
// Failures are reported through pLastError, the result of the last operation that reached
// a decision: 0 success; 2 a required item is none or missing; 3 a file was not created or
// did not open; a negative value a failure of the file itself (kIOError, kEndOfFile,
// kParameterError, kBadForkNumber).
//
// Fonts are loaded on several threads at once (each document with fonts of its own), so
// every thread has its own pLastError, and the forks open at a time are kept in one table
// under a lock; a fork number stands for its fork on any thread until it is closed.
namespace mXFile {

extern thread_local int32_t pLastError;

inline constexpr int32_t kIOError = -36;
inline constexpr int32_t kEndOfFile = -39;
inline constexpr int32_t kParameterError = -50;
inline constexpr int32_t kBadForkNumber = -51;
// A fork read into memory larger than this is refused (kIOError), as font files are.
inline constexpr int64_t kLargestForkRead = int64_t{256} * 1024 * 1024;

// The reference for an existing file: its item with an absolute path; none otherwise (2).
std::shared_ptr<fw::FolderItem> XFile_GetFSRef(const std::shared_ptr<fw::FolderItem>& item);
// The name by which a file's resource fork is reached: the prefix of its sidecar's name.
std::string XFile_GetResForkName();
// Opens the file's resource fork and answers its number (from 1), 0 on failure. For
// writing, a new sidecar is begun with the old one's other entries and the fork as its last
// entry, and the mark stands at the fork's start; the fork's old bytes are kept unless
// truncate is asked. The new sidecar takes the old one's place when the fork is closed, so
// a write that fails leaves the sidecar as it was. A sidecar whose entries overlap, or that
// would need more than 65535 entries or offsets beyond 4 GB, is refused (kIOError).
int32_t XFile_OpenResFork(const std::shared_ptr<fw::FolderItem>& reference, bool writeable, bool truncate = false);
// Writes the bytes at the fork's mark and moves the mark past them; answers the result.
int32_t XFile_WriteToResFork(int32_t forkNumber, std::string_view bytes);
// The whole fork of an open fork number; none on failure.
std::optional<std::string> XFile_ReadResFork(int32_t forkNumber);
// Closes an open fork; answers the result. A fork open for writing puts its sidecar in
// place here: a failure leaves the old sidecar.
int32_t XFile_CloseResFork(int32_t forkNumber);
// The length of the file's resource fork; 0 for none, an unreadable sidecar or a missing item.
int64_t XFile_ResForkLength(const std::shared_ptr<fw::FolderItem>& item);
// Copies the source's data fork, chunk by chunk, into the target's resource fork, which is
// emptied first; the target is created when missing. True when every byte was read and
// written. Every fork it opens is closed again; after a failure the target's sidecar is
// left as it was.
bool XFile_CopyDataForkToResourceFork(const std::shared_ptr<fw::FolderItem>& source,
                                      const std::shared_ptr<fw::FolderItem>& target, int64_t chunkSize);

}  // namespace mXFile
