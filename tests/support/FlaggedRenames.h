#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace testsupport {

// Runs work on a thread of its own whose renames with flags (renameat2's RENAME_EXCHANGE,
// RENAME_NOREPLACE) are each answered first by a function on another thread, through a
// seccomp filter that hands the call over: so a test stands in for a file system that takes
// fewer rename flags than the local one, or does something of a third party's between two
// renames. Only that thread is filtered; it ends with the work.
class FlaggedRenames {
public:
  // The paths as the call names them; one relative to an open folder is given through
  // that folder's descriptor, so that it can be looked at from any thread.
  struct Call {
    unsigned flags = 0;
    std::filesystem::path from;
    std::filesystem::path to;
  };
  // An error number the call fails with, or 0 to let the kernel do it.
  using Answer = std::function<int(const Call&)>;

  // False when the system took no such filter; `work` then did not run.
  static bool Run(const Answer& answer, const std::function<void()>& work);

  // As the kernel and a file system without an exchange (NFS, 9p, ...) answer: a missing
  // entry's exchange fails with ENOENT before the file system is asked, any other with
  // EINVAL. Other renames are done.
  static int WithoutExchange(const Call& call);
  // As a file system whose rename takes no flags at all: also RENAME_NOREPLACE fails,
  // with EEXIST over an entry (the kernel's own answer), else EINVAL.
  static int WithoutFlags(const Call& call);

  // A file system as its renames answer, for a table of cases.
  struct FileSystem {
    const char* name;
    Answer answer;
    // Whether it exchanges two entries, so that what a rename displaces can be seen: only
    // then is the very file that was read replaced.
    bool exchanges;
  };
  // The local one, one without an exchange, and one whose rename takes no flags at all.
  static const std::vector<FileSystem>& FileSystems();
};

void PrintTo(const FlaggedRenames::FileSystem& fileSystem, std::ostream* out);

}  // namespace testsupport
