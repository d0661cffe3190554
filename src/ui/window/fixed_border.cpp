#include "ui/window/fixed_border.h"

#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

bool InNormalState(const QWidget& window) {
  return (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

}  // namespace

FixedBorder::FixedBorder(QWidget& window, QSize designSize) : window_(window), designSize_(designSize) {
  window_.setMinimumSize(designSize_);
  window_.resize(designSize_);
}

void FixedBorder::Enforce() {
  if (!InNormalState(window_) || window_.size() == designSize_) return;
  // Deferred, so that the window manager's own sequence of size and state
  // changes (as when maximizing) completes before the size is judged.
  QTimer::singleShot(0, &window_, [this] {
    if (InNormalState(window_) && window_.size() != designSize_) window_.resize(designSize_);
  });
}

}  // namespace ui
