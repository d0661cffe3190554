#include "ui/window/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace ui {
namespace {

// How long after showing the window its frame may still arrive. A window
// manager that has not framed it by then is not going to.
constexpr int kFrameWaitMs = 3000;
constexpr int kPlaceBeatMs = 20;
constexpr int kSettledBeats = 3;
// How long after a restore from maximized the window is put back where it was.
constexpr int kRestoreWaitMs = 1000;
constexpr int kRestoreBeatMs = 50;

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, QSize normalSize)
    : QObject(&window), window_(window), normalSize_(normalSize) {
  window_.installEventFilter(this);
  placeTimer_.setInterval(kPlaceBeatMs);
  connect(&placeTimer_, &QTimer::timeout, this, [this] {
    // Placed once it has stayed framed and centred for a few beats.
    settledBeats_ = PlaceCentred() ? settledBeats_ + 1 : 0;
    if (settledBeats_ >= kSettledBeats || ++placeBeats_ * kPlaceBeatMs >= kFrameWaitMs) StopPlacing();
  });
  restoreTimer_.setInterval(kRestoreBeatMs);
  connect(&restoreTimer_, &QTimer::timeout, this, [this] {
    MoveBackIfRestoring();
    if (++restoreBeats_ * kRestoreBeatMs >= kRestoreWaitMs) {
      restoreTimer_.stop();
      restoring_ = false;
    }
  });
}

bool WindowPlacement::FrameKnown() const { return window_.frameGeometry().size() != window_.geometry().size(); }

bool WindowPlacement::InNormalState() const {
  return (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

bool WindowPlacement::PlaceCentred() {
  if (!placing_ || !InNormalState()) return false;
  const QScreen* screen = window_.screen();
  const QWindow* handle = window_.windowHandle();
  if (screen == nullptr || handle == nullptr) return false;
  if (window_.size() != normalSize_) return false;
  if (!window_.testAttribute(Qt::WA_Mapped) && QGuiApplication::platformName() == QLatin1String("xcb")) {
    // An X11 window manager frames a window only once it is mapped: until
    // then it is placed by its client area. Asking for the frame margins now
    // would cost round trips to the X server before the window is even
    // handed to the window manager.
    QRect client(QPoint(0, 0), normalSize_);
    client.moveCenter(screen->availableGeometry().center());
    if (window_.geometry().topLeft() != client.topLeft()) window_.setGeometry(client);
    return false;
  }
  // While a window manager frames the window, its frame and even the window
  // itself may for a moment measure 1 x 1 pixel: such figures are not used.
  const QMargins margins = handle->frameMargins();
  if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return false;
  QRect frame(QPoint(0, 0), normalSize_.grownBy(margins));
  frame.moveCenter(screen->availableGeometry().center());
  if (window_.frameGeometry().topLeft() != frame.topLeft()) {
    window_.move(frame.topLeft());  // a window's position is that of its frame
    return false;
  }
  return FrameKnown();
}

void WindowPlacement::StopPlacing() {
  if (!placing_) return;
  placing_ = false;
  placeTimer_.stop();
  RecordNormalPos();  // the place to come back to from maximized
}

void WindowPlacement::MoveBackIfRestoring() {
  if (!restoring_ || !InNormalState() || window_.size() != normalSize_) return;
  if (window_.pos() != normalPos_) window_.move(normalPos_);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  // The frame shows up with no event of its own (a window manager frames the
  // window without moving it): look at every event, and on the beat.
  PlaceCentred();
  switch (event->type()) {
    case QEvent::Show:
      if (!shownOnce_) {
        shownOnce_ = true;
        if (InNormalState()) {
          placing_ = true;
          placeBeats_ = 0;
          settledBeats_ = 0;
          placeTimer_.start();
          PlaceCentred();
        }
      }
      break;
    case QEvent::Move:
      MoveBackIfRestoring();
      RecordNormalPos();
      break;
    case QEvent::WindowStateChange: {
      // Maximized or minimized before it was placed: the window manager's
      // place for it stands.
      if (!InNormalState()) StopPlacing();
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      const bool wasEnlarged = (change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
      if (wasEnlarged && InNormalState() && normalPosKnown_) {
        // The window manager's own restore may come in several steps and put
        // the window elsewhere: for a moment, every move at the normal size
        // is taken back to where the window was. Never longer, so that the
        // user can move it.
        // Not every step comes with a move event: look again on a short beat.
        restoring_ = true;
        restoreBeats_ = 0;
        restoreTimer_.start();
      }
      break;
    }
    default:
      break;
  }
  return false;
}

void WindowPlacement::RecordNormalPos() {
  // A maximized window already has its new size when it moves; only a
  // window at its normal size records where it lies.
  if (shownOnce_ && !placing_ && !restoring_ && InNormalState() && window_.size() == normalSize_) {
    normalPos_ = window_.pos();
    normalPosKnown_ = true;
  }
}

}  // namespace ui

