#pragma once

#include <string>

namespace testsupport {

// The value of a line of /proc/<id>/status ("NoNewPrivs:", "SigBlk:"), as it stands; empty
// where there is none.
std::string StatusLine(int id, const std::string& key);

}  // namespace testsupport
