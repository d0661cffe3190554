#include "ui/chart/chart_picture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/feedback_colours.h"

namespace ui {

ChartPicture::Painted ChartPicture::Paint(QPainter& painter, const QRegion& exposed, const Frame& frame) {
  const ChartLayout layout(frame.size);
  const QRect plot = layout.plot;
  const QRect whole = layout.whole;
  const QColor window = frame.palette.color(QPalette::Window);
  Painted painted;
  if (plot.width() <= 0 || plot.height() <= 0) {
    painter.fillRect(whole, window);
    PaintLegend(painter, frame);
    return painted;
  }
  // Around the plot only: the plot's image covers the rest.
  for (const QRect& around :
       {QRect(0, 0, whole.width(), plot.top()), QRect(0, plot.top(), plot.left(), plot.height()),
        QRect(plot.right() + 1, plot.top(), whole.width() - plot.right() - 1, plot.height()),
        QRect(0, plot.bottom() + 1, whole.width(), whole.height() - plot.bottom() - 1)}) {
    if (exposed.intersects(around)) painter.fillRect(around, window);
  }
  if (exposed.boundingRect().top() < plot.top()) PaintLegend(painter, frame);
  UpdateColumns(plot, frame.from, frame.columnMs);
  PaintPanes(painter, exposed, frame, layout, painted.later);
  painted.plot = true;
  return painted;
}

void ChartPicture::PaintLegend(QPainter& painter, const Frame& frame) {
  const QPalette& pal = frame.palette;
  int x = frame.legendLeft;
  const int middle = kChartStripHeight / 2;
  auto entry = [&](const QString& text, auto drawMark) {
    drawMark(QRect(x, middle - 5, 18, 10));
    x += 22;
    painter.setPen(pal.color(QPalette::WindowText));
    const int width = static_cast<int>(std::ceil(texts_.Width(text, frame.font)));
    texts_.Draw(painter, QRect(x, 0, width + 2, kChartStripHeight), Qt::AlignVCenter, text);
    x += width + 14;
  };
  for (int cell = 1; cell <= 4; ++cell) {
    entry(QStringLiteral("Cell #%1").arg(cell), [&](const QRect& r) {
      painter.setPen(QPen(CellColour(cell), 2));
      painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    });
  }
  entry(QStringLiteral("Balancing"), [&](const QRect& r) {
    painter.fillRect(r, Blend(pal.color(QPalette::Base), CellColour(1), kChartShadeAmount));
    painter.setPen(QPen(CellColour(1), 1));
    painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
  });
  const QColor base = pal.color(QPalette::Base);
  entry(QStringLiteral("WARNING"),
        [&](const QRect& r) { painter.fillRect(r, Blend(base, WarningColour(pal), kChartShadeAmount)); });
  entry(QStringLiteral("FAULT"),
        [&](const QRect& r) { painter.fillRect(r, Blend(base, ErrorColour(pal), kChartShadeAmount)); });
  entry(QStringLiteral("No reply"),
        [&](const QRect& r) { painter.fillRect(r, Blend(base, pal.color(QPalette::Mid), kChartShadeAmount)); });
}

ChartShown ChartPicture::Shown(model::WallTime shownFrom, bool columnsCurrent) const {
  return {.valid = columnsValid_ && drawn_.valid,
          .plotSize = columnsSize_,
          .columnMs = columnMs_,
          .paletteKey = drawn_.paletteKey,
          .from = shownFrom,
          .columns = &columns_,
          .columnsCurrent = columnsCurrent,
          .scales = drawn_.scales,
          .ranges = scaleRanges_};
}

std::array<int, kChartPaneCount> ChartPicture::TitleWidths(const QFont& font) {
  std::array<int, kChartPaneCount> widths{};
  for (const PaneLook& look : PaneLooks()) {
    widths[static_cast<std::size_t>(look.pane)] =
        static_cast<int>(std::ceil(texts_.Width(QString::fromUtf8(look.title), font)));
  }
  return widths;
}

}  // namespace ui
