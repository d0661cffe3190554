#pragma once
// Puts part of an opaque image on a painter's device as a plain copy.
// QPainter::drawImage goes through the clip's spans and, for more than a few
// dozen rows, hands them to a thread pool: for the thin strips a chart puts
// on screen at each poll that costs far more than the copy itself.

class QImage;
class QPainter;
class QRect;
class QPoint;

namespace ui {

// Copies `source` (Format_RGB32) from `from` onto `target` (logical
// coordinates of the painter). Where the painter draws into an RGB32 or
// premultiplied ARGB32 image at scale 1 with no other transform than a move,
// the rows are copied straight; otherwise the painter draws the image.
// The painter's clip is not consulted: `target` must lie within what the
// painter may paint (in a paint event, within its region).
void CopyOpaque(QPainter& painter, const QRect& target, const QImage& source, const QPoint& from);

}  // namespace ui
