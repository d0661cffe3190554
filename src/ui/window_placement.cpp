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

}  // namespace

WindowPlacement::WindowPlacement(QWidget& window, QSize normalSize)
    : QObject(&window), window_(window), normalSize_(normalSize) {
  window_.installEventFilter(this);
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
  window_.move(frame.topLeft());  // a window's position is that of its frame
}

void WindowPlacement::MoveBackIfRestoring() {
  if (!restoring_ || !InNormalState() || window_.size() != normalSize_) return;
  if (window_.pos() != normalPos_) window_.move(normalPos_);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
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
    case QEvent::Resize:
    case QEvent::Expose:
      if (awaitingFrame_ && InNormalState() && FrameKnown()) {
        awaitingFrame_ = false;
        Centre();
      }
      if (event->type() == QEvent::Move) MoveBackIfRestoring();
      // A maximized window already has its new size when it moves; only a
      // window at its normal size records where it lies.
      if (event->type() == QEvent::Move && shownOnce_ && !restoring_ && InNormalState() &&
          window_.size() == normalSize_) {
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
        restoring_ = true;
        QTimer::singleShot(0, this, [this] { MoveBackIfRestoring(); });
        QTimer::singleShot(kFrameWaitMs / 3, this, [this] { restoring_ = false; });
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace ui
