// The history chart's event markers: a small triangle per event in view,
// standing on the plot's bottom edge in the colour of its kind, drawn over
// the plot where the repaint exposes it.

#include <QPainter>
#include <QPolygon>

#include "ui/chart/history_chart.h"
#include "ui/feedback_colours.h"

namespace ui {
namespace {

using model::JournalEvent;

QColor MarkerColour(JournalEvent kind, const QPalette& palette) {
  switch (kind) {
    case JournalEvent::WarningBegan:
    case JournalEvent::WarningEnded: return WarningColour(palette);
    case JournalEvent::FaultBegan:
    case JournalEvent::FaultEnded: return ErrorColour(palette);
    case JournalEvent::NoReplyBegan:
    case JournalEvent::NoReplyEnded:
    case JournalEvent::AdapterFound:
    case JournalEvent::AdapterLost:
    case JournalEvent::AdapterInUse: return palette.color(QPalette::Dark);
    case JournalEvent::SettingsRead:
    case JournalEvent::SettingsWritten:
    case JournalEvent::Calibrated: return palette.color(QPalette::Highlight);
    default: return palette.color(QPalette::WindowText);
  }
}

}  // namespace

void HistoryChart::PaintEventMarkers(QPainter& painter, const QRegion& exposed) {
  const QRect plot = PlotRect();
  // Most repaints of a poll lie above the markers' strip.
  const QRect strip(plot.left(), plot.bottom() - kEventMarkerHeight, plot.width(), kEventMarkerHeight);
  if (events_.All().empty() || !exposed.intersects(strip)) return;
  const std::vector<EventMarker> markers = Markers();
  if (markers.empty()) return;
  painter.save();
  // Not over the panes' frames at the plot's ends, which a poll's scroll leaves in place.
  painter.setClipRect(plot.adjusted(1, 0, -1, 0), Qt::IntersectClip);
  painter.setPen(palette().color(QPalette::Base));
  for (const EventMarker& marker : markers) {
    const QRect r = EventMarkerRect(plot, marker.x);
    if (!exposed.intersects(r)) continue;
    painter.setBrush(MarkerColour(events_.All()[marker.index].kind, palette()));
    const QPolygon triangle({QPoint(marker.x, r.top()), QPoint(r.right(), r.bottom()), QPoint(r.left(), r.bottom())});
    painter.drawPolygon(triangle);
  }
  painter.restore();
}

}  // namespace ui
