#include "ui/window/screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {
namespace {

Qt::CursorShape ShapeOf(TCursor cursor) {
  switch (cursor) {
    case TCursor::crHourGlass:
      return Qt::WaitCursor;
    case TCursor::crDefault:
      break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

ScreenCursor::~ScreenCursor() { SetCursor(TCursor::crDefault); }

void ScreenCursor::SetCursor(TCursor cursor) {
  current_ = cursor;
  // The toolkit keeps override cursors on a stack; this object holds at most
  // one entry on it, replaced in place, so that settings never pile up.
  if (cursor == TCursor::crDefault) {
    if (overriding_) QGuiApplication::restoreOverrideCursor();
    overriding_ = false;
  } else if (overriding_) {
    QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    overriding_ = true;
  }
}

}  // namespace ui
