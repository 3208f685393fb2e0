#include "framework/core/Writeable.h"

namespace fw {

Writeable::~Writeable() = default;

}  // namespace fw
