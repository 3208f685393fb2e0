#pragma once

#include <memory>
#include <utility>

#include "framework/gui/Canvas.h"
#include "framework/media/Picture.h"

// Gives a drawn control of an editing window another look at once: the look becomes its
// backdrop and the control is repainted with it, so a hover look drawn over the former
// backdrop goes as well.
inline void ShowLook(fw::Canvas& control, std::shared_ptr<fw::Picture> look) {
  control.Backdrop(std::move(look));
  control.Refresh(true);
}
