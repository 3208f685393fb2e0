#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/gui/Control.h"
#include "framework/gui/DragItem.h"
#include "framework/gui/MouseCursor.h"
#include "framework/media/Color.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"

class QMimeData;
class QPainter;

namespace fw {

class WindowWidget;
class Canvas;
class OpeningClick;
struct CanvasDesign;

// A top-level window of the program. Each window class has at most one open instance,
// reached through Implicit<T>(): it answers the open one or builds a new one (Layout,
// CreateControls, Open, and Show when Layout made it visible). Close ends the instance;
// the next Implicit<T>() builds a fresh one.
//
// A window that a handler builds shows only once the outermost handler has returned, unless
// it was shown, hidden or closed before: the handler that opens it places it first, and the
// window system never shows it at the place its Layout gave (where, on a busy machine, it
// would stand for a while before it jumps beside whatever it was opened for).
//
// Presses of the left button on the window's own surface (outside its visible controls)
// raise MouseDown; when that answers True, MouseDrag and MouseUp follow to the window.
// MouseExit comes only when the pointer leaves the whole window, not when it moves onto a
// control, and only after the pointer was inside the window as it now stands: crossings
// that the window's own showing, moving or resizing cause are no entering or leaving.
// A closed window hears nothing more, from its controls neither.
class Window {
public:
  // The frame types a window's Layout chooses from.
  static constexpr int32_t kFrameDocument = 0;
  static constexpr int32_t kFrameMovableModal = 1;
  static constexpr int32_t kFrameModal = 2;
  static constexpr int32_t kFrameFloating = 3;
  static constexpr int32_t kFramePlainBox = 4;  // no title bar, no buttons
  // Where a window opens when its Layout sets neither Left nor Top.
  static constexpr int32_t kPlacementDefault = 0;  // centred on the main screen
  static constexpr int32_t kPlacementParent = 1;   // centred over the active window

  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  template <class T>
  static T& Implicit() {
    if (Window* open = FindOpen(typeid(T))) return static_cast<T&>(*open);
    auto window = std::make_unique<T>();
    T& built = *window;
    Adopt(typeid(T), std::move(window));
    built.Build();
    return built;
  }
  // The open instance of the class, or nullptr.
  template <class T>
  static T* Open() {
    return static_cast<T*>(FindOpen(typeid(T)));
  }
  // Marks the time a handler of a window or control runs. A window closed meanwhile (by
  // itself, or by an event that a nested event pump handles) is released only after the
  // outermost handler has returned, so no handler runs on a window that is gone.
  class HandlerScope {
  public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
  };

  // Closes every open window and releases them together with every closed window still
  // waiting for its release (the program's end, and tests). Not for a window's handler:
  // the windows are gone when it returns.
  static void CloseAll();

  // The position of the content's top left corner on the desktop, and the content's size
  // (without the window system's frame). A window whose Layout sets neither Left nor Top
  // is centred on the main screen before Open.
  int32_t Left() const;
  void Left(int32_t x);
  int32_t Top() const;
  void Top(int32_t y);
  int32_t Width() const;
  void Width(int32_t width);
  int32_t Height() const;
  void Height(int32_t height);

  std::string Title() const;
  void Title(const std::string& title);
  int32_t Frame() const { return mFrame; }
  void Frame(int32_t type);
  int32_t Placement() const { return mPlacement; }
  void Placement(int32_t placement) { mPlacement = placement; }
  // The title bar's buttons of a framed window; all on unless switched off.
  bool CloseButton() const { return mCloseButton; }
  void CloseButton(bool on);
  bool MinimizeButton() const { return mMinimizeButton; }
  void MinimizeButton(bool on);
  bool MaximizeButton() const { return mMaximizeButton; }
  void MaximizeButton(bool on);
  // Whether the user may change the window's size, and within which bounds.
  bool Resizeable() const { return mResizeable; }
  void Resizeable(bool on);
  void MinimumSize(int32_t width, int32_t height);
  void MaximumSize(int32_t width, int32_t height);
  Color BackColor() const { return mBackColor; }
  void BackColor(Color color);
  bool HasBackColor() const { return mHasBackColor; }
  void HasBackColor(bool on);
  // Drawn at (0, 0) at its own size over the back colour; nullptr shows none.
  std::shared_ptr<Picture> Backdrop() const { return mBackdrop; }
  void Backdrop(std::shared_ptr<Picture> picture);
  // Set during Layout: whether the window shows as soon as it is built. Once built, the
  // window's visibility (a window waiting for its handler to return counts as shown):
  // setting it shows or hides the window.
  bool Visible() const;
  void Visible(bool visible);
  void MouseCursor(fw::MouseCursor cursor);
  fw::MouseCursor MouseCursor() const { return mCursor; }
  // The pointer's position in window coordinates, as the last mouse event that reached the
  // window or one of its controls gave it: inside a mouse handler, the position of the
  // event being handled, also during a drag far outside the window.
  int32_t MouseX() const { return mMouseX; }
  int32_t MouseY() const { return mMouseY; }

  void Show();
  // Show for a window that a click opened: it comes up under the pointer, and the rest of
  // that click is not the window's (OpeningClick). A press within the desktop's
  // double-click interval of this call, or the second press of a double-click begun
  // elsewhere, reaches neither the window nor its controls; later presses do.
  void ShowAfterClick();
  // Show, and a minimised window is restored first: the window comes to the front.
  void BringToFront();
  void Hide();
  // Raises Close, hides the window and ends the instance. The object is released once the
  // current event is handled, so a window may close itself from its own handler. Closing
  // through the window system does the same.
  void Close();

  // Drops of files and folders of the registered file type of that name reach DropObject.
  // A window may accept several types; a drag without any admitted local file is refused.
  void AcceptFileDrop(const std::string& fileTypeName);

  // Runs the action on the event loop once the current event has been handled, so that
  // whoever raised that event (a drag's source waiting for its drop) is answered first.
  // The action does not run when the window has closed by then.
  void Later(std::function<void()> action);

  // The controls in the order they were added.
  const std::vector<std::unique_ptr<Control>>& Controls() const { return mControls; }
  Control* ControlNamed(const std::string& name) const;

  // What the window's content shows now, as on screen.
  QImage Grab();
  // The Qt widget, for tests that drive it with real events.
  QWidget* Widget() const;

  // The window's own events, raised by the framework.
  virtual void Event_Open() {}
  virtual void Event_Activate() {}
  virtual void Event_Paint(Graphics& /*g*/) {}
  virtual bool Event_MouseDown(int32_t /*x*/, int32_t /*y*/) { return false; }
  virtual void Event_MouseDrag(int32_t /*x*/, int32_t /*y*/) {}
  virtual void Event_MouseUp(int32_t /*x*/, int32_t /*y*/) {}
  virtual void Event_MouseMove(int32_t /*x*/, int32_t /*y*/) {}
  virtual void Event_MouseEnter() {}
  virtual void Event_MouseExit() {}
  virtual void Event_Close() {}
  virtual void Event_DropObject(DragItem& /*obj*/, int32_t /*action*/) {}

protected:
  // The building hooks: Layout sets the backdrop and the window's settings,
  // CreateControls makes the controls.
  virtual void Layout() {}
  virtual void CreateControls() {}

  // Makes a control of the window, adds it under its name and answers it. Further
  // arguments go to the control's constructor after the window and the name.
  template <class C, class... Arguments>
  C& NewControl(const std::string& name, Arguments&&... arguments) {
    auto control = std::make_unique<C>(*this, name, std::forward<Arguments>(arguments)...);
    C& made = *control;
    mControls.push_back(std::move(control));
    return made;
  }

  // Makes a canvas of the window (inside another of its canvases where one is given), gives
  // it the backdrop, if any, then sets its place, size, state and tool tip from `design`
  // (CanvasDesign::ApplyTo), so that it shows only once it stands in its place.
  Canvas& NewCanvas(const std::string& name, const CanvasDesign& design,
                    std::shared_ptr<Picture> backdrop = nullptr, Canvas* inside = nullptr);

private:
  friend class WindowWidget;
  friend class CanvasWidget;
  friend class TextField;
  friend class Timer;

  static Window* FindOpen(std::type_index type);
  static void Adopt(std::type_index type, std::unique_ptr<Window> window);
  void Build();
  // The show that Build put off while a handler ran, unless the window was shown, hidden or
  // closed meanwhile.
  void showIfStillDue();
  void placeByDefault();
  // Left or Top set: the window keeps its place, and the default placement leaves it alone.
  void placeAt(int32_t x, int32_t y);
  void closeAndRelease(bool raiseClose);
  // Whether the window still takes events: a closed one gets none while it waits for its
  // release, also not from its controls.
  bool live() const { return !mClosed; }
  void paintSurface(QPainter& painter);
  bool admitsDrop(const QMimeData& data) const;
  // Every mouse event of the window's surface and its controls passes its position here,
  // in the coordinates of the widget that received it.
  void notePointer(const QWidget& receiver, QPointF position);
  // Whether the desktop point lies on the window as it now stands (its shown place and
  // size as the program set them, not as the window system may still have them).
  bool holds(QPointF global) const;
  // A mouse event (a move, a press) put the pointer at the desktop point: within the
  // window, the pointer is inside it, and leaving will raise MouseExit.
  void pointerAt(QPointF global);
  // The window system says the pointer entered at the desktop point: MouseEnter, unless
  // the pointer was inside already or is not on the window as it stands.
  void pointerEntered(QPointF global);
  // The window system says the pointer left. Only a pointer that was inside and is now
  // really outside leaves: one still inside saw the window move under it.
  void pointerLeft();
  // The window showed, hid, moved or changed its size: whether the pointer is inside is
  // asked anew, and neither entering nor leaving is raised for it.
  void pointerPlaced();
  // A new press on the window: a control still holding an earlier press (whose release
  // never came, as Qt sends a second press elsewhere) gets its MouseUp first.
  void endHeldPress(const QWidget& receiver, QPointF position);

  WindowWidget* mWidget;  // deleted with the window
  std::shared_ptr<Picture> mBackdrop;
  std::vector<std::unique_ptr<Control>> mControls;
  std::vector<std::string> mDropTypes;
  template <class Setting>
  void changeFlags(Setting& setting, const Setting& value);
  void applyFlags();
  void setSize(int32_t width, int32_t height);
  void applySizeBounds();

  int32_t mFrame = kFrameDocument;
  int32_t mPlacement = kPlacementDefault;
  bool mCloseButton = true;
  bool mMinimizeButton = true;
  bool mMaximizeButton = true;
  bool mResizeable = true;
  int32_t mMinimumWidth = 0;
  int32_t mMinimumHeight = 0;
  int32_t mMaximumWidth = QWIDGETSIZE_MAX;
  int32_t mMaximumHeight = QWIDGETSIZE_MAX;
  Color mBackColor{255, 255, 255};
  bool mHasBackColor = false;
  bool mDesignVisible = true;
  bool mShowDue = false;  // built visible by a handler: shows when the handlers are done
  bool mBuilt = false;
  bool mClosed = false;
  bool mPlaced = false;  // Left or Top set: the default placement leaves the window alone
  fw::MouseCursor mCursor = fw::MouseCursor::StandardPointer;
  int32_t mMouseX = 0;
  int32_t mMouseY = 0;
  bool mPointerInside = false;  // inside as the window stands: a leaving raises MouseExit
  QPointer<QWidget> mPressHolder;  // the canvas's widget that holds a press
  std::unique_ptr<OpeningClick> mOpeningClick;  // from the first ShowAfterClick
};

}  // namespace fw
