#pragma once

namespace fw {

// Why the system refused to write a file or make a folder, in the terms a user is told:
// the few causes a user can do something about, and all the others as one.
enum class WriteFault { None, NoSpace, OverQuota, ReadOnly, NoPermission, Other };

// The fault of a system error number; None for 0.
WriteFault WriteFaultOf(int errorNumber);

}  // namespace fw
