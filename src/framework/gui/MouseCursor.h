#pragma once

namespace fw {

// The system's mouse pointers that windows show.
enum class MouseCursor { StandardPointer, Wait };

}  // namespace fw
