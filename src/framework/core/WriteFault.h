#pragma once

#include <string>

namespace fw {

// Why the system refused to write a file or make a folder, in the terms a user is told:
// the few causes a user can do something about, and all the others as one.
enum class WriteFault { None, NoSpace, OverQuota, ReadOnly, NoPermission, Other };

// The fault of a system error number; None for 0.
WriteFault WriteFaultOf(int errorNumber);

// Why the system refused a write, as a sentence of its own in the program's words ("Es ist
// kein Platz mehr frei."), for any message about a write: the store's, a PDF file's. ""
// for a refusal it gave no cause a user can act on.
std::string WriteCause(WriteFault fault);

}  // namespace fw
