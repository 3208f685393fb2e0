#include "framework/gui/Control.h"

namespace fw {

Control::~Control() = default;

}  // namespace fw
