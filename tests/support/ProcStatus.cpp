#include "support/ProcStatus.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string StatusLine(int id, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(id) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return line.substr(line.find_first_not_of(" \t", key.size()));
  return {};
}

std::optional<ProcessStat> StatOf(int id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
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
  fields >> state >> process.parent >> process.group >> process.session;
  std::string skipped;
  for (int field = 7; field <= 13; ++field) fields >> skipped;
  int64_t user = 0;
  int64_t system = 0;
  fields >> user >> system;
  if (!fields || state.size() != 1) return std::nullopt;
  process.state = state[0];
  process.ticks = user + system;
  return process;
}

}  // namespace testsupport
