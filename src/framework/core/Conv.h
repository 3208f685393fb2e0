#pragma once

#include <cstdint>

namespace fw {

// The one conversion of a Double to an Int32, used for every such assignment:
// truncation toward zero; NaN gives 0; values beyond the Int32 range saturate.
int32_t conv(double value);

}  // namespace fw
