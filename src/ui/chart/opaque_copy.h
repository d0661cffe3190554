#pragma once
// Puts part of an opaque image on a painter's device as a plain copy of its
// rows, for the thin strips the chart puts on screen at each poll.
// Measured alone against QPainter::drawImage with CompositionMode_Source
// (bench_opaque_copy: Release, offscreen platform, Qt 6.4.2, process CPU,
// medians of 5 in each of two runs), it saves nothing: a strip 1 to 8 px
// wide and 500 px high takes 5.4-7.0 us into a QImage (drawImage 2.4-5.1 us)
// and 7.0-11.0 us into a widget's backing store (drawImage 4.3-8.2 us); a
// full 1700 x 500 repaint 310-320 us (QImage) and 335-350 us (backing store)
// either way.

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
