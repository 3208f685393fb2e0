#include "framework/gui/Window.h"
#include "framework/gui/RectControl.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "framework/core/Conv.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/Application.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/CanvasDesign.h"
#include "framework/gui/CanvasWidget.h"
#include "framework/gui/DesktopServices.h"
#include "framework/gui/FileType.h"
#include "framework/gui/OpeningClick.h"
#include "framework/gui/WindowWidget.h"
#include "framework/media/QtColor.h"

namespace fw {

namespace {

int runningHandlers = 0;

std::map<std::type_index, std::unique_ptr<Window>>& openWindows() {
  static std::map<std::type_index, std::unique_ptr<Window>> windows;
  return windows;
}

// Windows built visible while a handler ran, in the order they were built.
std::vector<Window*>& windowsDueToShow() {
  static std::vector<Window*> windows;
  return windows;
}

// A closed window waits in one of these until Qt's deferred deletion runs: that happens
// only once the event being handled (and any loop nested in it) has returned, so a window
// may close itself from inside its own handler.
class PendingRelease : public QObject {
public:
  explicit PendingRelease(std::unique_ptr<Window> window) : mWindow(std::move(window)) {
    pending().push_back(this);
  }
  ~PendingRelease() override {
    std::erase(pending(), this);
    std::erase(heldBack(), this);
  }

  static std::vector<PendingRelease*>& pending() {
    static std::vector<PendingRelease*> releases;
    return releases;
  }

  // Releases asked for while a handler ran; they are handed to Qt when the last one ends.
  static std::vector<PendingRelease*>& heldBack() {
    static std::vector<PendingRelease*> releases;
    return releases;
  }

private:
  std::unique_ptr<Window> mWindow;
};

Qt::WindowFlags flagsFor(int32_t frame) {
  switch (frame) {
    case Window::kFrameMovableModal:
    case Window::kFrameModal:
      return Qt::Dialog;
    case Window::kFrameFloating:
      return Qt::Tool;
    case Window::kFramePlainBox:
      return Qt::Window | Qt::FramelessWindowHint;
    default:
      return Qt::Window;
  }
}

// Where the pointer is on the desktop: as the installed desktop services say (a test's
// pointer), else the system's. Asking installs no services in place of others.
QPointF pointerOnDesktop() {
  if (auto* desktop = dynamic_cast<DesktopServices*>(&SystemServices::Current())) {
    const ScreenPoint pointer = desktop->MousePosition();
    return QPointF(pointer.X, pointer.Y);
  }
  return QCursor::pos();
}

// The file name a file type judges: the last part of the path, also for a folder whose
// URL ends in a slash.
std::string fileNameOf(const QUrl& url) {
  std::filesystem::path path(QFile::encodeName(url.toLocalFile()).toStdString());
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

}  // namespace

Window::Window() : mWidget(new WindowWidget(*this)) {}

Window::~Window() {
  std::erase(windowsDueToShow(), this);
  mWidget->Detach();
  // Controls go first: their widgets are children of the surface. The last made goes
  // first, so a control inside another goes before the one whose widget holds its own.
  while (!mControls.empty()) mControls.pop_back();
  delete mWidget;
}

Window* Window::FindOpen(std::type_index type) {
  auto found = openWindows().find(type);
  return found == openWindows().end() ? nullptr : found->second.get();
}

void Window::Adopt(std::type_index type, std::unique_ptr<Window> window) {
  openWindows()[type] = std::move(window);
}

void Window::Build() {
  Layout();
  CreateControls();
  if (!mPlaced) placeByDefault();
  mBuilt = true;
  Event_Open();
  if (!mDesignVisible || mClosed) return;
  if (runningHandlers == 0) {
    Show();
    return;
  }
  mShowDue = true;
  windowsDueToShow().push_back(this);
}

void Window::showIfStillDue() {
  if (mShowDue) Show();
}

// Centred over the active window (placement 1) or on the main screen's free area, so Left
// and Top have their values already in Open, where a window may move itself.
void Window::placeByDefault() {
  QWidget* parent = QApplication::activeWindow();
  if (mPlacement == kPlacementParent && parent != nullptr && parent != mWidget) {
    QRect frame = mWidget->geometry();
    frame.moveCenter(parent->geometry().center());
    mWidget->setGeometry(frame);
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = mWidget->geometry();
  frame.moveTo(area.x() + std::max(0, (area.width() - frame.width()) / 2),
               area.y() + std::max(0, (area.height() - frame.height()) / 2));
  mWidget->setGeometry(frame);
}

Window::HandlerScope::HandlerScope() { ++runningHandlers; }

Window::HandlerScope::~HandlerScope() {
  if (--runningHandlers > 0) return;
  std::vector<PendingRelease*> releases = std::move(PendingRelease::heldBack());
  PendingRelease::heldBack().clear();
  for (PendingRelease* release : releases) release->deleteLater();
  // One at a time: a window's showing may run handlers that build or release others.
  while (!windowsDueToShow().empty()) {
    Window* due = windowsDueToShow().front();
    windowsDueToShow().erase(windowsDueToShow().begin());
    due->showIfStillDue();
  }
}

void Window::CloseAll() {
  // A Close handler may open another window; a bound keeps such a chain from running on.
  for (int round = 0; round < 100 && !openWindows().empty(); ++round)
    openWindows().begin()->second->Close();
  while (!PendingRelease::pending().empty()) delete PendingRelease::pending().back();
}

void Window::Later(std::function<void()> action) {
  // Queued on the surface: a released window takes its queued actions with it.
  QMetaObject::invokeMethod(
      mWidget, [this, action = std::move(action)] {
        if (live()) action();
      },
      Qt::QueuedConnection);
}

void Window::Close() {
  if (mClosed) return;
  // A shown window closes through the window system, so Qt sees a closed window
  // (AutoQuit); the close event then finds it closed already. A hidden one only ends:
  // it closes no last window.
  if (mWidget->isVisible()) mWidget->close();
  closeAndRelease(true);
}

void Window::closeAndRelease(bool raiseClose) {
  if (mClosed) return;
  mClosed = true;
  mShowDue = false;
  if (raiseClose) Event_Close();
  mWidget->hide();
  for (auto entry = openWindows().begin(); entry != openWindows().end(); ++entry) {
    if (entry->second.get() != this) continue;
    std::unique_ptr<Window> self = std::move(entry->second);
    openWindows().erase(entry);
    auto* release = new PendingRelease(std::move(self));
    if (runningHandlers > 0)
      PendingRelease::heldBack().push_back(release);
    else
      release->deleteLater();
    break;
  }
  // Once it is out of the open windows: the windows an end closes with it find it closed.
  if (Application* application = Application::Current()) application->windowClosed(*this);
}

int32_t Window::Left() const { return mWidget->geometry().x(); }

void Window::Left(int32_t x) { placeAt(x, Top()); }
int32_t Window::Top() const { return mWidget->geometry().y(); }
void Window::Top(int32_t y) { placeAt(Left(), y); }

void Window::placeAt(int32_t x, int32_t y) {
  QRect content = mWidget->geometry();
  content.moveTo(x, y);
  mWidget->setGeometry(content);
  mPlaced = true;
}

int32_t Window::Width() const { return mWidget->width(); }
void Window::Width(int32_t width) { setSize(width, mWidget->height()); }
int32_t Window::Height() const { return mWidget->height(); }
void Window::Height(int32_t height) { setSize(mWidget->width(), height); }

void Window::setSize(int32_t width, int32_t height) {
  const QSize before = mWidget->size();
  if (mResizeable)
    mWidget->resize(width, height);
  else
    mWidget->setFixedSize(width, height);
  // Done here rather than in Qt's resize event, which a hidden window gets only when shown
  // and then without its former size.
  const QSize after = mWidget->size();
  for (auto& control : mControls) {
    if (auto* placed = dynamic_cast<RectControl*>(control.get()))
      placed->followWindow(after.width() - before.width(), after.height() - before.height());
  }
}

std::string Window::Title() const { return mWidget->windowTitle().toStdString(); }
void Window::Title(const std::string& title) {
  mWidget->setWindowTitle(QString::fromStdString(title));
}

// The frame and the title bar's buttons together make the window's flags: a change of any
// of them sets the flags anew.
template <class Setting>
void Window::changeFlags(Setting& setting, const Setting& value) {
  setting = value;
  applyFlags();
}

void Window::Frame(int32_t type) { changeFlags(mFrame, type); }
void Window::CloseButton(bool on) { changeFlags(mCloseButton, on); }
void Window::MinimizeButton(bool on) { changeFlags(mMinimizeButton, on); }
void Window::MaximizeButton(bool on) { changeFlags(mMaximizeButton, on); }

void Window::applyFlags() {
  Qt::WindowFlags flags = flagsFor(mFrame);
  // A framed window that leaves out one of its title bar's buttons names the ones it has.
  const bool allButtons = mCloseButton && mMinimizeButton && mMaximizeButton;
  if (mFrame != kFramePlainBox && !allButtons) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (mCloseButton) flags |= Qt::WindowCloseButtonHint;
    if (mMinimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (mMaximizeButton) flags |= Qt::WindowMaximizeButtonHint;
  }
  // Qt hides a window whose flags change; a shown window comes back.
  const bool shown = mWidget->isVisible();
  mWidget->setWindowFlags(flags);
  if (shown) mWidget->show();
}

void Window::Resizeable(bool on) {
  mResizeable = on;
  applySizeBounds();
}

void Window::MinimumSize(int32_t width, int32_t height) {
  mMinimumWidth = std::max(0, width);
  mMinimumHeight = std::max(0, height);
  applySizeBounds();
}

void Window::MaximumSize(int32_t width, int32_t height) {
  mMaximumWidth = std::clamp(width, 0, QWIDGETSIZE_MAX);
  mMaximumHeight = std::clamp(height, 0, QWIDGETSIZE_MAX);
  applySizeBounds();
}

// A window that is not resizeable keeps the size it has; its own Width and Height still
// change it.
void Window::applySizeBounds() {
  if (!mResizeable) {
    mWidget->setFixedSize(mWidget->size());
    return;
  }
  mWidget->setMinimumSize(mMinimumWidth, mMinimumHeight);
  mWidget->setMaximumSize(mMaximumWidth, mMaximumHeight);
}

void Window::BackColor(Color color) {
  mBackColor = color;
  mWidget->update();
}

void Window::HasBackColor(bool on) {
  mHasBackColor = on;
  mWidget->update();
}

void Window::Backdrop(std::shared_ptr<Picture> picture) {
  mBackdrop = std::move(picture);
  mWidget->update();
}

bool Window::Visible() const {
  return mBuilt ? mWidget->isVisible() || mShowDue : mDesignVisible;
}

void Window::Visible(bool visible) {
  if (!mBuilt) {
    mDesignVisible = visible;
  } else if (visible) {
    Show();
  } else {
    Hide();
  }
}

void Window::MouseCursor(fw::MouseCursor cursor) {
  mCursor = cursor;
  mWidget->setCursor(cursor == fw::MouseCursor::Wait ? Qt::WaitCursor : Qt::ArrowCursor);
}

void Window::Show() {
  mShowDue = false;
  if (mClosed) return;
  // A window that shows anew comes up in front; one already shown is brought there.
  if (mWidget->isVisible()) mWidget->raise();
  mWidget->show();
  mWidget->activateWindow();
}

void Window::ShowAfterClick() {
  Show();
  if (mClosed || mWidget->windowHandle() == nullptr) return;
  if (!mOpeningClick) mOpeningClick = std::make_unique<OpeningClick>(*mWidget);
  mOpeningClick->Opened();
}

void Window::BringToFront() {
  if (mClosed) return;
  if (mWidget->isMinimized()) mWidget->showNormal();
  Show();
}

void Window::Hide() {
  mShowDue = false;
  mWidget->hide();
}

void Window::AcceptFileDrop(const std::string& fileTypeName) {
  mDropTypes.push_back(fileTypeName);
  mWidget->setAcceptDrops(true);
}

bool Window::admitsDrop(const QMimeData& data) const {
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const std::string name = fileNameOf(url);
    for (const std::string& typeName : mDropTypes) {
      std::shared_ptr<FileType> type = FileType::Find(typeName);
      if (type && type->Admits(name)) return true;
    }
  }
  return false;
}

Control* Window::ControlNamed(const std::string& name) const {
  for (const auto& control : mControls)
    if (control->Name() == name) return control.get();
  return nullptr;
}

void Window::paintSurface(QPainter& painter) {
  if (mHasBackColor) painter.fillRect(mWidget->rect(), qtColor(mBackColor));
  if (mBackdrop) painter.drawImage(0, 0, mBackdrop->DrawnImage());
  painter.save();
  fw::Graphics graphics(painter, mWidget->width(), mWidget->height());
  Event_Paint(graphics);
  painter.restore();
}

void Window::notePointer(const QWidget& receiver, QPointF position) {
  const QPointF onSurface = &receiver == mWidget ? position : receiver.mapTo(mWidget, position);
  mMouseX = conv(std::floor(onSurface.x()));
  mMouseY = conv(std::floor(onSurface.y()));
}

bool Window::holds(QPointF global) const {
  const QPoint pixel(conv(std::floor(global.x())), conv(std::floor(global.y())));
  return mWidget->isVisible() && mWidget->geometry().contains(pixel);
}

void Window::pointerAt(QPointF global) {
  if (live() && holds(global)) mPointerInside = true;
}

void Window::pointerEntered(QPointF global) {
  if (mPointerInside || !live() || !holds(global)) return;
  mPointerInside = true;
  Event_MouseEnter();
}

void Window::pointerLeft() {
  if (!mPointerInside || !live()) return;
  // The window system's leave may come from the window taking a new place while the
  // pointer stays inside it: asked where the pointer is now, that is no leaving.
  if (holds(pointerOnDesktop())) return;
  mPointerInside = false;
  Event_MouseExit();
}

void Window::pointerPlaced() { mPointerInside = holds(pointerOnDesktop()); }

void Window::endHeldPress(const QWidget& receiver, QPointF position) {
  auto* holder = static_cast<CanvasWidget*>(mPressHolder.data());
  mPressHolder = nullptr;
  if (holder == nullptr) return;
  const QPointF onSurface = &receiver == mWidget ? position : receiver.mapTo(mWidget, position);
  holder->EndPress(holder->mapFrom(mWidget, onSurface));
}

QImage Window::Grab() { return mWidget->grab().toImage(); }

QWidget* Window::Widget() const { return mWidget; }

Canvas& Window::NewCanvas(const std::string& name, const CanvasDesign& design,
                          std::shared_ptr<Picture> backdrop, Canvas* inside) {
  Canvas& made = inside ? NewControl<Canvas>(name, *inside) : NewControl<Canvas>(name);
  if (backdrop) made.Backdrop(std::move(backdrop));
  design.ApplyTo(made);
  return made;
}

}  // namespace fw
