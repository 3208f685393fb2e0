#pragma once

#include <cstdint>

#include "framework/gui/Canvas.h"
#include "framework/media/Graphics.h"

namespace fw {

// The handlers a window gives one of its canvases: member functions of the window, named
// after the control and the event (`knopf1_MouseUp`). An event left out stays unhandled,
// as on a canvas no handler was bound to.
template <class Owner>
struct CanvasHandlers {
  void (Owner::*Paint)(Canvas&, fw::Graphics&) = nullptr;
  bool (Owner::*MouseDown)(Canvas&, int32_t, int32_t) = nullptr;
  void (Owner::*MouseDrag)(Canvas&, int32_t, int32_t) = nullptr;
  void (Owner::*MouseUp)(Canvas&, int32_t, int32_t) = nullptr;
  void (Owner::*MouseMove)(Canvas&, int32_t, int32_t) = nullptr;
  void (Owner::*MouseEnter)(Canvas&) = nullptr;
  void (Owner::*MouseExit)(Canvas&) = nullptr;
};

// The canvas's events call the owner's handlers from now on. The owner is a window that
// makes and owns the canvas, so it outlives every event the canvas raises.
template <class Owner>
void BindHandlers(Canvas& canvas, Owner& owner, const CanvasHandlers<Owner>& handlers) {
  if (auto paint = handlers.Paint) {
    canvas.Paint = [&owner, paint](Canvas& c, fw::Graphics& g) { (owner.*paint)(c, g); };
  }
  if (auto down = handlers.MouseDown) {
    canvas.MouseDown = [&owner, down](Canvas& c, int32_t x, int32_t y) {
      return (owner.*down)(c, x, y);
    };
  }
  if (auto drag = handlers.MouseDrag) {
    canvas.MouseDrag = [&owner, drag](Canvas& c, int32_t x, int32_t y) { (owner.*drag)(c, x, y); };
  }
  if (auto up = handlers.MouseUp) {
    canvas.MouseUp = [&owner, up](Canvas& c, int32_t x, int32_t y) { (owner.*up)(c, x, y); };
  }
  if (auto move = handlers.MouseMove) {
    canvas.MouseMove = [&owner, move](Canvas& c, int32_t x, int32_t y) { (owner.*move)(c, x, y); };
  }
  if (auto enter = handlers.MouseEnter) {
    canvas.MouseEnter = [&owner, enter](Canvas& c) { (owner.*enter)(c); };
  }
  if (auto exit = handlers.MouseExit) {
    canvas.MouseExit = [&owner, exit](Canvas& c) { (owner.*exit)(c); };
  }
}

}  // namespace fw
