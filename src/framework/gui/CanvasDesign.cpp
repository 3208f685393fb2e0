/*
 * Copies a CanvasDesign's place, size, tool tip, enabled state and push-button flag onto a canvas,
 * in one fixed order.
 */
#include "framework/gui/CanvasDesign.h"

#include "framework/gui/Canvas.h"

namespace fw {

void CanvasDesign::ApplyTo(Canvas& canvas) const {
  canvas.Left(left);
  canvas.Top(top);
  canvas.Width(width);
  canvas.Height(height);
  canvas.HelpTag(helpTag);
  canvas.Enabled(enabled);
  // These four settings take no value from the design: each call sets them the same way for every
  // canvas.
  canvas.AcceptFocus(false);
  canvas.AcceptTabs(false);
  canvas.DoubleBuffer(false);
  canvas.EraseBackground(true);
  canvas.PushButton(pushButton);
  canvas.Visible(visible);
}

}  // namespace fw
