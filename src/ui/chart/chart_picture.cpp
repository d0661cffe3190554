/*
 * Paints the parts of the chart around the plot and directs a whole repaint. Paint lays the chart
 * out, clears the margins, draws the legend, brings the columns up to the view and then has the
 * panes drawn from them. The legend is table-driven: measuring and painting walk the same entries
 * with the same gaps, so the two agree only while both are changed together. Shown and TitleWidths
 * hand out what the last repaint left behind and what the titles measure.
 */
#include "ui/chart/chart_picture.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/feedback_colours.h"

namespace ui {

ChartPicture::Painted ChartPicture::Paint(QPainter& painter, const QRegion& exposed, const Frame& frame) {
  const ChartLayout layout(frame.size);
  const QRect plot = layout.plot;
  const QRect whole = layout.whole;
  const QColor window = frame.palette.color(QPalette::Window);
  Painted painted;
  // Returns before UpdateColumns, so changes noted meanwhile stay pending until a repaint has room
  // for the plot.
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
    // Must come before the legend and PaintPanes: the value and time labels lie in these margins
    // and would be wiped by a later fill.
    if (exposed.intersects(around)) painter.fillRect(around, window);
  }
  if (exposed.boundingRect().top() < plot.top()) PaintLegend(painter, frame);
  // Leaves the shift and the changed columns for this one repaint. PaintPanes must follow each
  // update, since the next one resets them and the image's ring would miss its step.
  UpdateColumns(plot, frame.from, frame.columnMs);
  PaintPanes(painter, exposed, frame, layout, painted.later);
  painted.plot = true;
  return painted;
}

namespace {

// The four cells must stay consecutive and in order: DrawLegendMark works out the cell number from
// the distance to Cell1.
enum class LegendMark { Cell1, Cell2, Cell3, Cell4, Balancing, Warning, Fault, NoReply, Paused };
struct LegendEntry {
  LegendMark mark;
  const char* text;
  int markWidth;
};
constexpr int kLegendMarkHeight = 10;
constexpr int kLegendMarkGap = 4;     // between a mark and its text
constexpr int kLegendEntryGap = 14;  // between an entry's text and the next mark
constexpr std::array<LegendEntry, 9> kLegend = {{{LegendMark::Cell1, "Cell #1", 18},
                                                 {LegendMark::Cell2, "Cell #2", 18},
                                                 {LegendMark::Cell3, "Cell #3", 18},
                                                 {LegendMark::Cell4, "Cell #4", 18},
                                                 // A piece of band in each cell's colour, as each cell's is drawn.
                                                 {LegendMark::Balancing, "Balancing", 4 * 8},
                                                 {LegendMark::Warning, "WARNING", 18},
                                                 {LegendMark::Fault, "FAULT", 18},
                                                 {LegendMark::NoReply, "No reply", 18},
                                                 // No poll while the settings were read or written.
                                                 {LegendMark::Paused, "Paused", 18}}};

void DrawLegendMark(QPainter& painter, LegendMark mark, const QRect& r, const QPalette& pal) {
  const QColor base = pal.color(QPalette::Base);
  switch (mark) {
    case LegendMark::Cell1:
    case LegendMark::Cell2:
    case LegendMark::Cell3:
    case LegendMark::Cell4: {
      const int cell = static_cast<int>(mark) - static_cast<int>(LegendMark::Cell1) + 1;
      painter.setPen(QPen(CellColour(cell), 2));
      painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
      break;
    }
    case LegendMark::Balancing: {
      // A width of 32 gives four pieces of 8 pixels; a width not divisible by 4 would leave the
      // remainder unpainted.
      const int piece = r.width() / 4;
      for (int cell = 1; cell <= 4; ++cell) {
        const QRect stripe(r.left() + (cell - 1) * piece, r.top(), piece, r.height());
        painter.fillRect(stripe, BalancingColour(cell, pal));
        painter.fillRect(QRect(stripe.left(), stripe.center().y(), stripe.width(), 1), CellColour(cell));
      }
      break;
    }
    // The same blend and amount as the plot's shading, so that mark and shade match.
    case LegendMark::Warning: painter.fillRect(r, Blend(base, WarningColour(pal), kChartShadeAmount)); break;
    case LegendMark::Fault: painter.fillRect(r, Blend(base, ErrorColour(pal), kChartShadeAmount)); break;
    case LegendMark::NoReply: painter.fillRect(r, Blend(base, pal.color(QPalette::Mid), kChartShadeAmount)); break;
    case LegendMark::Paused: painter.fillRect(r, PauseColour(pal)); break;
  }
}

}  // namespace

// Besides the texts, the nine entries take 324 pixels: 176 for marks, 36 for the gaps after them
// and 112 for the eight gaps between entries.
int ChartPicture::LegendWidth(const QFont& font) {
  int width = 0;
  for (const LegendEntry& entry : kLegend) {
    width += entry.markWidth + kLegendMarkGap +
             static_cast<int>(std::ceil(texts_.Width(QString::fromLatin1(entry.text), font))) + kLegendEntryGap;
  }
  return width - kLegendEntryGap;
}

void ChartPicture::PaintLegend(QPainter& painter, const Frame& frame) {
  const QPalette& pal = frame.palette;
  int x = frame.legendLeft;
  const int middle = kChartStripHeight / 2;
  for (const LegendEntry& entry : kLegend) {
    DrawLegendMark(painter, entry.mark, QRect(x, middle - kLegendMarkHeight / 2, entry.markWidth, kLegendMarkHeight),
                   pal);
    x += entry.markWidth + kLegendMarkGap;
    // Set anew for each entry, because the cells' marks leave the painter with their own pen.
    painter.setPen(pal.color(QPalette::WindowText));
    const QString text = QString::fromLatin1(entry.text);
    const int width = static_cast<int>(std::ceil(texts_.Width(text, frame.font)));
    texts_.Draw(painter, QRect(x, 0, width + 2, kChartStripHeight), Qt::AlignVCenter, text);
    x += width + kLegendEntryGap;
  }
}

// Valid only if a plot was drawn and Invalidate has not been called since. The columns are passed
// by pointer into this picture, so the next repaint changes them under the holder. The ranges are
// in the history's unit, the scales in the pane's.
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
    // Indexed by the pane's enum value, not by its place in PaneLooks, and rounded up as
    // PaintPanes does for the title's label.
    widths[static_cast<std::size_t>(look.pane)] =
        static_cast<int>(std::ceil(texts_.Width(QString::fromUtf8(look.title), font)));
  }
  return widths;
}

}  // namespace ui
