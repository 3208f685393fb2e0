#include "framework/gui/WindowWidget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QHideEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <xcb/xcb.h>
#include <memory>
#include <vector>

#include "framework/gui/Pixel.h"
#include "framework/gui/Window.h"
#include "framework/media/PictureHelpers.h"

namespace fw {

namespace {

DragItem dragItemOf(const QMimeData& data) {
  std::vector<std::shared_ptr<FolderItem>> files;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile())
      files.push_back(
          std::make_shared<FolderItem>(QFile::encodeName(url.toLocalFile()).toStdString()));
    else
      files.push_back(nullptr);
  }
  return DragItem(std::move(files));
}

// The files a drop would load: one for a single file, as many as the helpers for a folder
// (only the first item dropped is loaded).
int32_t draggedFiles(const QMimeData& data) {
  const auto urls = data.urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return 0;
  const FolderItem first(QFile::encodeName(urls.front().toLocalFile()).toStdString());
  return first.Directory() ? PictureHelpers::MostHelpers() : 1;
}

}  // namespace

WindowWidget::WindowWidget(Window& owner) : QWidget(nullptr), mWindow(&owner) {
  // Moves without a button held are the window's MouseMove.
  setMouseTracking(true);
}

bool WindowWidget::live() const { return mWindow != nullptr && mWindow->live(); }

bool WindowWidget::event(QEvent* event) {
  Window::HandlerScope handling;
  if (event->type() == QEvent::WindowActivate && live()) mWindow->Event_Activate();
  return QWidget::event(event);
}

void WindowWidget::paintEvent(QPaintEvent* /*event*/) {
  if (mWindow == nullptr) return;
  QPainter painter(this);
  mWindow->paintSurface(painter);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
  if (!live()) return;
  mWindow->notePointer(*this, event->position());
  mWindow->pointerAt(event->globalPosition());
  if (event->button() != Qt::LeftButton) return;
  mWindow->endHeldPress(*this, event->position());
  if (!live()) return;
  mPressTaken = mWindow->Event_MouseDown(pixel(event->position().x()), pixel(event->position().y()));
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!live()) return;
  mWindow->notePointer(*this, event->position());
  mWindow->pointerAt(event->globalPosition());
  const int32_t x = pixel(event->position().x());
  const int32_t y = pixel(event->position().y());
  if (event->buttons() & Qt::LeftButton) {
    if (mPressTaken) mWindow->Event_MouseDrag(x, y);
  } else {
    mWindow->Event_MouseMove(x, y);
  }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!live()) return;
  mWindow->notePointer(*this, event->position());
  if (event->button() != Qt::LeftButton || !mPressTaken) return;
  mPressTaken = false;
  mWindow->Event_MouseUp(pixel(event->position().x()), pixel(event->position().y()));
}

// Qt sends the window no Leave while the pointer moves onto one of its controls, only when
// it leaves the window. The window system also sends them when the window shows, moves or
// changes its size under a pointer that stays where it is; the window asks where the
// pointer really is.
void WindowWidget::enterEvent(QEnterEvent* event) {
  if (!live()) return;
  mWindow->notePointer(*this, event->position());
  mWindow->pointerEntered(event->globalPosition());
}

void WindowWidget::leaveEvent(QEvent* /*event*/) {
  if (live()) mWindow->pointerLeft();
}

void WindowWidget::moveEvent(QMoveEvent* /*event*/) {
  if (live()) mWindow->pointerPlaced();
}

void WindowWidget::resizeEvent(QResizeEvent* /*event*/) {
  if (live()) mWindow->pointerPlaced();
}

void WindowWidget::showEvent(QShowEvent* /*event*/) {
  if (live()) mWindow->pointerPlaced();
}

void WindowWidget::hideEvent(QHideEvent* /*event*/) {
  if (live()) mWindow->pointerPlaced();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->accept();
  if (live()) mWindow->closeAndRelease(true);
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (live() && mWindow->admitsDrop(*event->mimeData())) {
    // What is dropped on a window of this program is pictures to decode: the helpers that
    // decode them start while the pointer is still on its way, one for a single file.
    PictureHelpers::Prepare(draggedFiles(*event->mimeData()));
    event->acceptProposedAction();
  } else
    event->ignore();
}

void WindowWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (live() && mWindow->admitsDrop(*event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void WindowWidget::dropEvent(QDropEvent* event) {
  if (!live() || !mWindow->admitsDrop(*event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DragItem item = dragItemOf(*event->mimeData());
  mWindow->Event_DropObject(item, 0);
}

// Another program may destroy the window's X window (xdotool windowclose, XDestroyWindow).
// Qt keeps the widget then, shown on no screen, and a program whose last window it was would
// run on unseen, holding its lock: the window is closed as the window manager's close does.
// Qt hears no such event of a window it destroys itself.
bool WindowWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (eventType == "xcb_generic_event_t") {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentByAnotherClient = 0x80;
    if ((event->response_type & ~kSentByAnotherClient) == XCB_DESTROY_NOTIFY &&
        static_cast<const xcb_destroy_notify_event_t*>(message)->window == internalWinId())
      // After the window system has done with the event: closing takes the window's surface.
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
  return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace fw
