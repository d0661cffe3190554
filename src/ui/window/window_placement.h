#pragma once
// Where the window lies on the screen: centred when it is first shown, with
// its frame counted once the window manager has put one around it; and back
// where it was when it is restored from maximized.
//
// The centred place is computed from what cannot change under it: the
// screen's work area, the window's design size and its frame margins (none
// until the window manager has framed it), never from a geometry that the
// window manager may be changing at that moment. From showing until the
// window has been framed and at that place for a few beats, every look (at
// each of its events and on a short beat) puts it there again: whatever the
// window manager does first, the window ends up centred. Nobody can move a window before it has
// its frame, so no move by the user is undone; once placed, it is left alone.
// Window managers differ in where they put a restored window; it is moved
// back explicitly.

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
  // While placing: puts the window at the centred place. True when it is
  // framed and there.
  bool PlaceCentred();
  void StopPlacing();
  void MoveBackIfRestoring();
  void RecordNormalPos();
  bool FrameKnown() const;
  bool InNormalState() const;

  QWidget& window_;
  QSize normalSize_;
  bool placing_ = false;  // shown, not yet framed and centred
  QTimer placeTimer_;
  int placeBeats_ = 0;
  int settledBeats_ = 0;
  bool shownOnce_ = false;
  QPoint normalPos_;            // the frame's top-left corner in the normal state
  bool normalPosKnown_ = false;
  bool restoring_ = false;      // back from maximized, not yet where it was
  QTimer restoreTimer_;
  int restoreBeats_ = 0;
};

}  // namespace ui
