#include "framework/gui/OpeningClick.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "framework/core/SystemServices.h"
#include "framework/gui/DesktopServices.h"

namespace fw {

OpeningClick::OpeningClick(QWidget& shown) : mWatched(shown.windowHandle()) {
  if (mWatched) mWatched->installEventFilter(this);
}

void OpeningClick::Opened() {
  mOpened = true;
  mOpenedAt = SystemServices::Current().Ticks();
  mFirstPressAt.reset();
  mHolding = false;
}

bool OpeningClick::belongsToOpening(const QMouseEvent& press) const {
  if (!mOpened) return false;
  const int64_t elapsedTicks = SystemServices::Current().Ticks() - mOpenedAt;
  const int64_t interval = DesktopServices::Current().DoubleClickInterval();
  if (elapsedTicks * 1000 < interval * SystemServices::kTicksPerSecond) return true;
  // Qt sends a double-click's second press as a press followed by the double-click, both
  // at the press's time; only a first press on this window makes the double-click its own.
  return press.type() == QEvent::MouseButtonDblClick &&
         (!mFirstPressAt || *mFirstPressAt >= press.timestamp());
}

bool OpeningClick::eventFilter(QObject* watched, QEvent* event) {
  if (watched != mWatched) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto& press = static_cast<const QMouseEvent&>(*event);
      if (belongsToOpening(press)) {
        mHolding = true;
        return true;
      }
      if (event->type() == QEvent::MouseButtonPress) {
        if (!mFirstPressAt) mFirstPressAt = press.timestamp();
        mPressReachedQt = true;
      }
      return false;
    }
    case QEvent::MouseMove:
      return mHolding && static_cast<const QMouseEvent&>(*event).buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease: {
      // Qt takes the second press of a double-click as the start of a press, but hands the
      // controls only the double-click that follows it. Where that double-click was kept,
      // the release still goes to Qt, which would otherwise give every later move to the
      // control under that press; the control, which had no press, does nothing with it.
      const bool kept = mHolding && !mPressReachedQt;
      if (static_cast<const QMouseEvent&>(*event).buttons() == Qt::NoButton) {
        mHolding = false;
        mPressReachedQt = false;
      }
      return kept;
    }
    default:
      return false;
  }
}

}  // namespace fw
