#pragma once

#include <cmath>
#include <cstdint>

namespace fw {

// Qt reports fractional positions on scaled screens; the events of windows and controls
// take the pixel the position lies in.
inline int32_t pixel(double coordinate) { return static_cast<int32_t>(std::floor(coordinate)); }

}  // namespace fw
