#include "ui/window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace ui {
namespace {

// How long after showing the window its frame may still arrive. A window
// manager that has not framed it by then is not going to.
constexpr int kFrameWaitMs = 3000;
// How long after a restore from maximized the window is put back where it was.
constexpr int kRestoreWaitMs = 1000;
constexpr int kRestoreBeatMs = 50;

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, QSize normalSize)
    : QObject(&window), window_(window), normalSize_(normalSize) {
  window_.installEventFilter(this);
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

void WindowPlacement::Centre() {
  const QScreen* screen = window_.screen();
  if (screen == nullptr) return;
  QRect frame = window_.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  centredPos_ = frame.topLeft();
  window_.move(centredPos_);  // a window's position is that of its frame
}

void WindowPlacement::MoveBackIfRestoring() {
  if (!restoring_ || !InNormalState() || window_.size() != normalSize_) return;
  if (window_.pos() != normalPos_) window_.move(normalPos_);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  // The frame shows up with no event of its own (a window manager frames the
  // window without moving it): look for it at every event until it is there.
  if (awaitingFrame_ && InNormalState() && FrameKnown()) {
    awaitingFrame_ = false;
    Centre();
  }
  switch (event->type()) {
    case QEvent::Show:
      if (!shownOnce_) {
        shownOnce_ = true;
        if (InNormalState()) {
          Centre();
          awaitingFrame_ = !FrameKnown();
          if (awaitingFrame_) QTimer::singleShot(kFrameWaitMs, this, [this] { awaitingFrame_ = false; });
        }
      }
      break;
    case QEvent::Move:
      // Moved elsewhere before the frame came (by the user or the program):
      // that place stands.
      if (awaitingFrame_ && window_.pos() != centredPos_) awaitingFrame_ = false;
      MoveBackIfRestoring();
      // A maximized window already has its new size when it moves; only a
      // window at its normal size records where it lies.
      if (shownOnce_ && !restoring_ && InNormalState() && window_.size() == normalSize_) {
        normalPos_ = window_.pos();
        normalPosKnown_ = true;
      }
      break;
    case QEvent::WindowStateChange: {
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

}  // namespace ui
