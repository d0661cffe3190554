#pragma once
// Where the window lies on the screen: centred when it is first shown, with
// its frame counted once the window manager has put one around it; and back
// where it was when it is restored from maximized.
//
// Before the window is shown it has no frame, so a first centring counts the
// client area only and leaves the window low by the height of its title bar.
// It is centred again as soon as the frame is known (only then, and only
// once, so that a move by the user is never undone). Window managers differ
// in where they put a restored window; it is moved back explicitly.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

class QWidget;

namespace ui {

class WindowPlacement : public QObject {
 public:
  WindowPlacement(QWidget& window, QSize normalSize);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Centre();
  void MoveBackIfRestoring();
  bool FrameKnown() const;
  bool InNormalState() const;

  QWidget& window_;
  QSize normalSize_;
  bool awaitingFrame_ = false;  // shown, centred without its frame
  QPoint centredPos_;
  bool shownOnce_ = false;
  QPoint normalPos_;            // the frame's top-left corner in the normal state
  bool normalPosKnown_ = false;
  bool restoring_ = false;      // back from maximized, not yet where it was
  QTimer restoreTimer_;
  int restoreBeats_ = 0;
};

}  // namespace ui
