#include "pdf/fonts/mXFile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/ByteReader.h"
#include "framework/core/FileReplacement.h"

namespace mXFile {

thread_local int32_t pLastError = 0;

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion = 0x00020000;
constexpr uint32_t kResourceForkEntry = 2;
constexpr int64_t kHeaderSize = 26;
constexpr int64_t kEntrySize = 12;
constexpr int64_t kEntryCountField = 24;
constexpr int64_t kLargest32 = 0xFFFFFFFF;
constexpr int64_t kMostEntries = 0xFFFF;
// Entries are carried over into a new sidecar in pieces of this size.
constexpr int64_t kCopyPiece = 64 * 1024;
constexpr char kSidecarPrefix[] = "._";

struct Entry {
  uint32_t ID = 0;
  int64_t Offset = 0;
  int64_t Length = 0;
};

struct OpenFork {
  // Held while the fork is read, written or closed, so that a close on one thread waits for
  // a read on another.
  std::mutex InUse;
  // The sidecar read, or for writing the new sidecar, which takes the old one's place only
  // when the fork is closed after every write reached it.
  std::shared_ptr<fw::BinaryStream> ReadStream;
  std::unique_ptr<fw::FileReplacement> Replacement;
  fw::BinaryStream* Stream = nullptr;
  bool Writeable = false;
  int64_t Start = 0;
  int64_t Length = 0;
  int64_t Mark = 0;
  // Where the fork's length field lies in the sidecar's header.
  int64_t LengthField = 0;
};

// The forks open at a time, by number, and the last number given out.
class ForkTable {
public:
  // Keeps the fork and answers its number: the next after the last one given out that no
  // open fork holds.
  int32_t Add(std::unique_ptr<OpenFork> fork) {
    const std::lock_guard<std::mutex> lock(mLock);
    do {
      mLast = mLast == INT32_MAX ? 1 : mLast + 1;
    } while (mForks.count(mLast) != 0);
    mForks.emplace(mLast, std::shared_ptr<OpenFork>(std::move(fork)));
    return mLast;
  }
  // The open fork of that number, held for as long as the caller uses it, even when another
  // thread closes it meanwhile; none for a number not open.
  std::shared_ptr<OpenFork> Find(int32_t number) {
    const std::lock_guard<std::mutex> lock(mLock);
    const auto found = mForks.find(number);
    return found == mForks.end() ? nullptr : found->second;
  }
  // Takes the fork of that number out of the table; none for a number not open.
  std::shared_ptr<OpenFork> Remove(int32_t number) {
    const std::lock_guard<std::mutex> lock(mLock);
    const auto found = mForks.find(number);
    if (found == mForks.end()) return nullptr;
    auto fork = std::move(found->second);
    mForks.erase(found);
    return fork;
  }

private:
  std::mutex mLock;
  std::map<int32_t, std::shared_ptr<OpenFork>> mForks;
  int32_t mLast = 0;
};

ForkTable& openForks() {
  static ForkTable forks;
  return forks;
}

std::string bytesOf32(uint32_t value) {
  std::string bytes(4, '\0');
  for (size_t k = 0; k < 4; ++k) bytes[k] = static_cast<char>((value >> (24 - 8 * k)) & 0xFF);
  return bytes;
}

std::shared_ptr<fw::FolderItem> sidecarOf(const fw::FolderItem& file) {
  auto folder = file.Parent();
  return folder ? folder->Child(kSidecarPrefix + file.Name()) : nullptr;
}

// The entries of a sidecar, each lying inside the file; none for anything that is not one.
std::optional<std::vector<Entry>> readEntries(fw::BinaryStream& stream) {
  const int64_t fileLength = stream.Length();
  stream.Position(0);
  const std::string headerBytes = stream.Read(kHeaderSize);
  fw::ByteReader header(headerBytes);
  const auto magic = header.U32BE();
  const auto count = header.Seek(kEntryCountField) ? header.U16BE() : std::nullopt;
  if (!magic || *magic != kAppleDoubleMagic || !count) return std::nullopt;
  const std::string tableBytes = stream.Read(*count * kEntrySize);
  fw::ByteReader table(tableBytes);
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto id = table.U32BE();
    const auto offset = table.U32BE();
    const auto length = table.U32BE();
    if (!id || !offset || !length) return std::nullopt;
    const Entry entry{*id, *offset, *length};
    if (entry.Offset > fileLength || entry.Length > fileLength - entry.Offset) return std::nullopt;
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::string> readRange(fw::BinaryStream& stream, int64_t offset, int64_t length) {
  stream.Position(offset);
  std::string bytes = stream.Read(length);
  if (static_cast<int64_t>(bytes.size()) != length) return std::nullopt;
  return bytes;
}

int32_t fail(int32_t code) {
  pLastError = code;
  return 0;
}

int32_t openForReading(const fw::FolderItem& file) {
  auto fork = std::make_unique<OpenFork>();
  auto sidecar = sidecarOf(file);
  if (sidecar && sidecar->Exists()) {
    fork->ReadStream = sidecar->OpenAsBinaryFile(false);
    if (!fork->ReadStream) return fail(kIOError);
    fork->Stream = fork->ReadStream.get();
    const auto entries = readEntries(*fork->Stream);
    if (!entries) return fail(kIOError);
    for (const Entry& entry : *entries) {
      if (entry.ID != kResourceForkEntry) continue;
      fork->Start = entry.Offset;
      fork->Length = entry.Length;
      break;
    }
  }
  const int32_t number = openForks().Add(std::move(fork));
  pLastError = 0;
  return number;
}

// Whether no two entries share a byte. Entries of a sound sidecar lie side by side; entries
// that overlap would be carried over as copies of the same bytes, a sidecar of a few
// kilobytes growing without bound.
bool apart(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Offset < b.Offset; });
  int64_t end = 0;
  for (const Entry& entry : entries) {
    if (entry.Length == 0) continue;
    if (entry.Offset < end) return false;
    end = entry.Offset + entry.Length;
  }
  return true;
}

// Carries length bytes at offset of the old sidecar over to the new one's end, piece by piece.
bool carryOver(fw::BinaryStream& from, const Entry& entry, fw::BinaryStream& to) {
  for (int64_t done = 0; done < entry.Length;) {
    const int64_t count = std::min(kCopyPiece, entry.Length - done);
    from.Position(entry.Offset + done);
    const std::string piece = from.Read(count);
    if (static_cast<int64_t>(piece.size()) != count) return false;
    to.Write(piece);
    done += count;
  }
  return !to.WriteError();
}

// Writes a new sidecar with the other entries first and the fork last, so that the fork can
// grow at the file's end. The user's sidecar stays as it is until the fork is closed.
int32_t openForWriting(const fw::FolderItem& file, bool truncate) {
  auto sidecar = sidecarOf(file);
  if (!sidecar) return fail(2);
  std::shared_ptr<fw::BinaryStream> old;
  std::vector<Entry> kept;
  std::optional<Entry> oldFork;
  if (sidecar->Exists()) {
    old = sidecar->OpenAsBinaryFile(false);
    if (!old) return fail(3);
    // A file of the sidecar's name that is no sidecar is not ours to overwrite.
    const auto entries = readEntries(*old);
    if (!entries || !apart(*entries)) return fail(kIOError);
    // The fork is the first entry 2, as the reading finds it; a second one is unreachable.
    for (const Entry& entry : *entries) {
      if (entry.ID != kResourceForkEntry)
        kept.push_back(entry);
      else if (!oldFork)
        oldFork = entry;
    }
  }
  const auto entryCount = static_cast<int64_t>(kept.size() + 1);
  // The sidecar counts its entries in 16 bits and places them with 32-bit offsets.
  if (entryCount > kMostEntries) return fail(kIOError);
  int64_t offset = kHeaderSize + entryCount * kEntrySize;
  std::string header = bytesOf32(kAppleDoubleMagic) + bytesOf32(kAppleDoubleVersion) + std::string(16, '\0');
  header += static_cast<char>((entryCount >> 8) & 0xFF);
  header += static_cast<char>(entryCount & 0xFF);
  for (const Entry& entry : kept) {
    header +=
        bytesOf32(entry.ID) + bytesOf32(static_cast<uint32_t>(offset)) + bytesOf32(static_cast<uint32_t>(entry.Length));
    offset += entry.Length;
    if (offset > kLargest32) return fail(kIOError);
  }
  auto fork = std::make_unique<OpenFork>();
  fork->LengthField = static_cast<int64_t>(header.size()) + 8;
  fork->Start = offset;
  fork->Length = oldFork && !truncate ? oldFork->Length : 0;
  if (fork->Start + fork->Length > kLargest32) return fail(kIOError);
  header += bytesOf32(kResourceForkEntry) + bytesOf32(static_cast<uint32_t>(offset)) +
            bytesOf32(static_cast<uint32_t>(fork->Length));

  fork->Replacement = fw::FileReplacement::Begin(*sidecar, fw::Durability::Kept);
  if (!fork->Replacement) return fail(3);
  fork->Stream = &fork->Replacement->Stream();
  fork->Writeable = true;
  fork->Stream->Write(header);
  for (const Entry& entry : kept)
    if (!carryOver(*old, entry, *fork->Stream)) return fail(kIOError);
  if (fork->Length > 0 && !carryOver(*old, *oldFork, *fork->Stream)) return fail(kIOError);
  fork->Stream->Flush();
  if (fork->Stream->WriteError()) return fail(kIOError);
  const int32_t number = openForks().Add(std::move(fork));
  pLastError = 0;
  return number;
}

// A fork given up: a new sidecar is thrown away, the old one stays. A thread still using
// the fork holds it until it is done.
void abandon(int32_t number) { openForks().Remove(number); }

// Closes a fork when it goes, on every way out of the copy.
class ForkCloser {
public:
  explicit ForkCloser(int32_t number) : mNumber(number) {}
  ~ForkCloser() { Close(); }
  // Closes now when nothing failed before, and a failed close (a write that did not reach
  // the disk) counts; after a failure the fork is given up and the sidecar stays as it was.
  // Answers the code that then stands.
  int32_t Close() {
    if (mNumber == 0) return pLastError;
    const int32_t code = pLastError;
    const int32_t number = mNumber;
    mNumber = 0;
    if (code != 0) {
      abandon(number);
      return pLastError = code;
    }
    return XFile_CloseResFork(number);
  }
  ForkCloser(const ForkCloser&) = delete;
  ForkCloser& operator=(const ForkCloser&) = delete;

private:
  int32_t mNumber;
};

}  // namespace

std::shared_ptr<fw::FolderItem> XFile_GetFSRef(const std::shared_ptr<fw::FolderItem>& item) {
  if (!item || !item->Exists()) {
    pLastError = 2;
    return nullptr;
  }
  pLastError = 0;
  return std::make_shared<fw::FolderItem>(item->AbsolutePath());
}

std::string XFile_GetResForkName() {
  pLastError = 0;
  return kSidecarPrefix;
}

int32_t XFile_OpenResFork(const std::shared_ptr<fw::FolderItem>& reference, bool writeable, bool truncate) {
  if (!reference) return fail(2);
  return writeable ? openForWriting(*reference, truncate) : openForReading(*reference);
}

int32_t XFile_WriteToResFork(int32_t forkNumber, std::string_view bytes) {
  const auto found = openForks().Find(forkNumber);
  if (!found || !found->Writeable) return pLastError = kBadForkNumber;
  OpenFork& fork = *found;
  const std::lock_guard<std::mutex> inUse(fork.InUse);
  const auto count = static_cast<int64_t>(bytes.size());
  if (fork.Start + fork.Mark + count > kLargest32) return pLastError = kIOError;
  fork.Stream->Position(fork.Start + fork.Mark);
  fork.Stream->Write(bytes);
  fork.Mark += count;
  if (fork.Mark > fork.Length) {
    fork.Length = fork.Mark;
    fork.Stream->Position(fork.LengthField);
    fork.Stream->Write(bytesOf32(static_cast<uint32_t>(fork.Length)));
  }
  fork.Stream->Flush();
  return pLastError = fork.Stream->WriteError() ? kIOError : 0;
}

std::optional<std::string> XFile_ReadResFork(int32_t forkNumber) {
  const auto found = openForks().Find(forkNumber);
  if (!found) {
    pLastError = kBadForkNumber;
    return std::nullopt;
  }
  OpenFork& fork = *found;
  const std::lock_guard<std::mutex> inUse(fork.InUse);
  if (fork.Length == 0) {
    pLastError = 0;
    return std::string();
  }
  if (fork.Length > kLargestForkRead) {
    pLastError = kIOError;
    return std::nullopt;
  }
  auto bytes = readRange(*fork.Stream, fork.Start, fork.Length);
  pLastError = bytes ? 0 : kEndOfFile;
  return bytes;
}

int32_t XFile_CloseResFork(int32_t forkNumber) {
  const auto found = openForks().Remove(forkNumber);
  if (!found) return pLastError = kBadForkNumber;
  OpenFork& fork = *found;
  const std::lock_guard<std::mutex> inUse(fork.InUse);
  bool closed = true;
  if (fork.Replacement)
    closed = fork.Replacement->Commit();
  else if (fork.ReadStream)
    closed = fork.ReadStream->Close();
  return pLastError = closed ? 0 : kIOError;
}

int64_t XFile_ResForkLength(const std::shared_ptr<fw::FolderItem>& item) {
  auto reference = XFile_GetFSRef(item);
  if (!reference) return 0;
  const int32_t number = XFile_OpenResFork(reference, false);
  if (number == 0) return 0;
  int64_t length = 0;
  if (const auto fork = openForks().Find(number)) {
    const std::lock_guard<std::mutex> inUse(fork->InUse);
    length = fork->Length;
  }
  XFile_CloseResFork(number);
  return length;
}

bool XFile_CopyDataForkToResourceFork(const std::shared_ptr<fw::FolderItem>& source,
                                      const std::shared_ptr<fw::FolderItem>& target, int64_t chunkSize) {
  if (!source || !target || !source->Exists()) {
    pLastError = 2;
    return false;
  }
  if (chunkSize < 1) {
    pLastError = kParameterError;
    return false;
  }
  if (!target->Exists()) {
    if (auto created = target->CreateBinaryFile("")) created->Close();
    if (!target->Exists()) {
      pLastError = 3;
      return false;
    }
  }
  auto stream = source->OpenAsBinaryFile(false);
  if (!stream) {
    pLastError = 3;
    return false;
  }
  auto reference = XFile_GetFSRef(target);
  if (!reference) return false;
  const int32_t fork = XFile_OpenResFork(reference, true, true);
  if (pLastError != 0) return false;
  ForkCloser closeFork(fork);
  int64_t remaining = stream->Length();
  while (remaining >= 1) {
    const int64_t count = remaining < chunkSize ? remaining : chunkSize;
    const std::string chunk = stream->Read(count);
    if (static_cast<int64_t>(chunk.size()) != count) {
      pLastError = kEndOfFile;
      return false;
    }
    remaining -= count;
    if (XFile_WriteToResFork(fork, chunk) != 0) return false;
    fw::YieldToBackgroundTasks();
  }
  return closeFork.Close() == 0;
}

}  // namespace mXFile
