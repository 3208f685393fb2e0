#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>

class QMouseEvent;
class QWidget;
class QWindow;

namespace fw {

// What is left of the click that opened a window. Such a window appears under the pointer,
// and the second press of a double-click, or a press that follows at once, lands on what
// the window shows there (its delete button) though the person meant the thing they
// clicked first. Watching the window system's mouse events before Qt hands them to any of
// the window's widgets, this keeps from the window and every control on it:
// - a press within the desktop's double-click interval of the opening, on the clock of
//   SystemServices::Ticks, and
// - the second press of a double-click whose first press was not on the window since it
//   opened (a double-click as Qt tells it, on the window system's own clock),
// and the release and drag of each press kept (only Qt itself hears the release of a press it
// saw, see eventFilter). Later presses reach the window as ever.
class OpeningClick : public QObject {
public:
  // Watches the window of the widget, which is shown and so has one.
  explicit OpeningClick(QWidget& shown);

  // The window opened now.
  void Opened();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool belongsToOpening(const QMouseEvent& press) const;

  QPointer<QWindow> mWatched;
  bool mOpened = false;
  int64_t mOpenedAt = 0;  // ticks
  // The window system's time of the first press that reached the window since it opened.
  std::optional<uint64_t> mFirstPressAt;
  bool mHolding = false;  // a press was kept: its drag and release are kept too
  bool mPressReachedQt = false;  // the press being held reached Qt
};

}  // namespace fw
