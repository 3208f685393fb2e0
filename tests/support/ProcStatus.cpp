#include "support/ProcStatus.h"

#include <fstream>

namespace testsupport {

std::string StatusLine(int id, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(id) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return line.substr(line.find_first_not_of(" \t", key.size()));
  return {};
}

}  // namespace testsupport
