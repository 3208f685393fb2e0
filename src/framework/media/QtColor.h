#pragma once

#include <QColor>

#include "framework/media/Color.h"

namespace fw {

// The colour as Qt paints it.
inline QColor qtColor(Color color) { return QColor(color.Red, color.Green, color.Blue); }

}  // namespace fw
