/*
 * Drag presses the real mouse on the middle of this widget through xdotool. The press reaches
 * mousePressEvent, which starts a QDrag of the file and runs its loop while a second thread walks
 * the pointer to the target in ten steps and releases it there. Drag then waits for
 * mousePressEvent to set mDone.
 */
#include "desktop/DragSource.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <thread>

#include "desktop/XActions.h"

using namespace std::chrono_literals;

void DragSource::Drag(const std::filesystem::path& item, QPoint target) {
  mItem = item;
  mTarget = target;
  // Reset so that a second Drag waits for its own drag and not the one before.
  mDone = false;
  const QPoint middle = mapToGlobal(rect().center());
  // "--sync" waits until the pointer has arrived, so the press lands on this widget.
  xactions::Xdotool({"mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y()),
                     "mousedown", "1"});
  ASSERT_TRUE(QTest::qWaitFor([this] { return mDone; }, 20000)) << "the drag did not end";
}

void DragSource::mousePressEvent(QMouseEvent* /*event*/) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(mItem.string()))});
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // The pointer moves while the drag's own loop runs here.
  std::thread carrier([start = QCursor::pos(), target = mTarget] {
    std::this_thread::sleep_for(300ms);
    for (int step = 1; step <= 10; ++step) {
      xactions::PointerTo(start + (target - start) * step / 10);
      std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(300ms);
    xactions::PointerTo(target + QPoint(2, 2));
    std::this_thread::sleep_for(300ms);
    xactions::Xdotool({"mouseup", "1"});
  });
  // Blocks until the drop; the carrier's mouseup is what ends it, so the join comes after.
  drag->exec(Qt::CopyAction);
  carrier.join();
  mDone = true;
}
