#pragma once
// A window with a fixed border that can still be maximized.
//
// Qt has no such window style, and a fixed size (minimum == maximum) makes
// window managers take the maximize action away as well. So the window stays
// resizable as far as the window manager knows, but refuses to shrink below
// its design size and is put back to it after any resize in the normal state,
// such as a drag on its border. Maximized it takes what the window manager
// gives; restored it comes back to the design size.

#include <QSize>

class QWidget;

namespace ui {

class FixedBorder {
 public:
  FixedBorder(QWidget& window, QSize designSize);

  // Call after every resize and window-state change of the window.
  void Enforce();

 private:
  QWidget& window_;
  QSize designSize_;
};

}  // namespace ui
