/*
 * Reads facts about processes and threads from /proc, each call reading its file afresh. Most
 * readers open /proc/<id>/<entry> and scan lines with valueAfter, which stops at the first line
 * starting with the key; numbers go through leadingNumber, so a missing file, missing key or
 * non-numeric value gives -1.
 */
#include "support/ProcStatus.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

std::string entryOf(int id, const std::string& entry) { return "/proc/" + std::to_string(id) + "/" + entry; }

// What follows `key` and the blanks after it in a line that begins with it; none for
// another line.
std::optional<std::string> valueOfLine(const std::string& line, const std::string& key) {
  // rfind from position 0 only matches at the start, so a key found inside another line does not
  // count.
  if (line.rfind(key, 0) != 0) return std::nullopt;
  const size_t value = line.find_first_not_of(" \t", key.size());
  // A line holding only the key yields an empty value, which leadingNumber turns into -1.
  return value == std::string::npos ? std::string() : line.substr(value);
}

// The value of a file's first line that begins with `key`; none where no line does.
std::optional<std::string> valueAfter(std::istream& file, const std::string& key) {
  for (std::string line; std::getline(file, line);)
    if (auto value = valueOfLine(line, key)) return value;
  return std::nullopt;
}

// The number a value begins with; -1 where it begins with none.
int64_t leadingNumber(const std::optional<std::string>& value) {
  if (!value) return -1;
  int64_t number = -1;
  // Stops at the first non-digit: "12345 kB" gives 12345.
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  return error == std::errc() ? number : -1;
}

// A name of /proc's own entries that is a number: a process's (or a thread's) id.
std::optional<int> idNamed(const std::string& name) {
  int id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  // The whole name must parse, so "self", "net" or "12a" give none.
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return id;
}

// Whether a line of /proc/<id>/maps or smaps opens the mapping that holds `address`;
// none for one of smaps's lines of figures.
std::optional<bool> opensMappingHolding(const std::string& line, uintptr_t address) {
  uintptr_t from = 0;
  uintptr_t to = 0;
  char dash = 0;
  std::istringstream range(line);
  // smaps figure lines fail here, either on a non-hex start or, as with "AnonHugePages:", on a
  // character after the number that is not a dash; the range is half-open.
  if (!(range >> std::hex >> from >> dash >> to) || dash != '-') return std::nullopt;
  return from <= address && address < to;
}

}  // namespace

std::string StatusLine(int id, const std::string& key) {
  std::ifstream status(entryOf(id, "status"));
  return valueAfter(status, key).value_or(std::string());
}

int64_t StatusNumber(int id, const std::string& key) {
  std::ifstream status(entryOf(id, "status"));
  // For a line "VmSize:\t  8192 kB" this gives 8192, in the file's kB.
  return leadingNumber(valueAfter(status, key));
}

// The kernel resets the process's peak resident size, shown as VmHWM in status, on this write.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

int64_t ProportionalKiB(int id) {
  std::ifstream rollup(entryOf(id, "smaps_rollup"));
  return leadingNumber(valueAfter(rollup, "Pss:"));
}

std::optional<ProcessStat> StatOf(int id) {
  std::ifstream stat(entryOf(id, "stat"));
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The name may hold blanks and parentheses of its own: it runs to the line's last ')'.
  const size_t nameStart = line.find('(');
  const size_t nameEnd = line.rfind(')');
  if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) return std::nullopt;
  ProcessStat process;
  process.name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
  // From the third field, the state, on; the 14th and 15th are the user and system times.
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string state;
  // After ')' the first field is the state, then the parent, process group and session ids.
  fields >> state >> process.parent >> process.group >> process.session;
  std::string skipped;
  // Skips fields 7 through 13 to reach the user and system times, both in clock ticks.
  for (int field = 7; field <= 13; ++field) fields >> skipped;
  int64_t user = 0;
  int64_t system = 0;
  fields >> user >> system;
  // A short or garbled line leaves the stream failed; a state longer than one character is refused
  // too.
  if (!fields || state.size() != 1) return std::nullopt;
  process.state = state[0];
  process.ticks = user + system;
  return process;
}

std::vector<int> ProcessIds() {
  std::vector<int> ids;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    // Processes that exit mid-listing are tolerated: an iteration error ends the loop with the ids
    // found so far.
    if (const auto id = idNamed(entry->path().filename().string())) ids.push_back(*id);
  }
  return ids;
}

std::string CommandOf(int id) {
  std::ifstream commandLine(entryOf(id, "cmdline"), std::ios::binary);
  std::string command;
  // Reads up to the first NUL, which is argv[0] alone; an empty or unreadable file gives an empty
  // string.
  std::getline(commandLine, command, '\0');
  return command;
}

std::optional<int64_t> ThreadCount(int id) {
  std::error_code error;
  std::filesystem::directory_iterator threads(entryOf(id, "task"), error);
  if (error) return std::nullopt;
  return std::distance(threads, std::filesystem::directory_iterator());
}

bool ThreadOfThisProcessRuns(int thread) {
  std::error_code error;
  return std::filesystem::exists("/proc/self/task/" + std::to_string(thread), error);
}

std::map<int, std::string> DescriptorsOf(int id, std::error_code& error) {
  std::map<int, std::string> held;
  for (std::filesystem::directory_iterator entry(entryOf(id, "fd"), error), end; !error && entry != end;
       entry.increment(error)) {
    const auto descriptor = idNamed(entry->path().filename().string());
    std::error_code unnamed;
    // A descriptor closed while listing gives an empty target rather than an error.
    if (descriptor) held[*descriptor] = std::filesystem::read_symlink(entry->path(), unnamed).string();
  }
  return held;
}

ShownLimit LimitOf(int id, const std::string& name) {
  std::ifstream limits(entryOf(id, "limits"));
  const auto values = valueAfter(limits, name);
  if (!values) return {};
  std::istringstream fields(*values);
  std::string soft;
  std::string hard;
  fields >> soft >> hard;
  const auto number = [](const std::string& value) {
    // "unlimited" becomes -1, as does any other non-numeric field.
    return value == "unlimited" ? -1 : leadingNumber(value);
  };
  return {number(soft), number(hard)};
}

std::map<std::string, std::string> EnvironmentOf(int id) {
  std::ifstream file(entryOf(id, "environ"), std::ios::binary);
  std::map<std::string, std::string> variables;
  for (std::string variable; std::getline(file, variable, '\0');) {
    const size_t equals = variable.find('=');
    // A variable without '=' gets an empty value; a repeated name keeps the last value.
    variables[variable.substr(0, equals)] = equals == std::string::npos ? "" : variable.substr(equals + 1);
  }
  return variables;
}

std::optional<long> SystemCallOf(int id) {
  std::ifstream file(entryOf(id, "syscall"));
  long call = -1;
  // The file starts with "running" for a running thread and with -1 when it is blocked outside a
  // system call; both give none.
  if (!(file >> call) || call < 0) return std::nullopt;
  return call;
}

bool Asleep(int id) {
  const auto call = SystemCallOf(id);
  // True only while the thread is blocked in one of the two sleep calls.
  return call && (*call == SYS_clock_nanosleep || *call == SYS_nanosleep);
}

std::filesystem::path WorkingFolderOf(int id, std::error_code& error) {
  return std::filesystem::read_symlink(entryOf(id, "cwd"), error);
}

std::filesystem::path ExecutableOf(int id, std::error_code& error) {
  return std::filesystem::read_symlink(entryOf(id, "exe"), error);
}

std::optional<uid_t> EntriesOwner(int id) {
  struct stat entry {};
  if (::stat(entryOf(id, "status").c_str(), &entry) != 0) return std::nullopt;
  return entry.st_uid;
}

std::string MappingPermissions(int id, const void* address) {
  std::ifstream maps(entryOf(id, "maps"));
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    // "7f2c1000-7f2c2000 r--p ...": the permissions follow the range.
    if (opensMappingHolding(line, at).value_or(false)) return line.substr(line.find(' ') + 1, 4);
  }
  return {};
}

int64_t MappingNumber(int id, const void* address, const std::string& key) {
  std::ifstream smaps(entryOf(id, "smaps"));
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (const auto opens = opensMappingHolding(line, at)) {
      // Each mapping header switches the search on or off, so the key is only taken from the
      // figures under the mapping that holds the address.
      inside = *opens;
    } else if (const auto value = valueOfLine(line, key); inside && value) {
      return leadingNumber(value);
    }
  }
  // No mapping holds the address, or its figures lack the key.
  return -1;
}

}  // namespace testsupport
