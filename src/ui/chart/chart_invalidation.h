#pragma once
// What of the history chart must be drawn again, worked out from what was
// drawn before and what changed: no widget and no painter, so that every
// case can be tried on its own.
//
// Two steps keep a poll cheap. After a poll, ChangedByPoll tells the widget
// which part of the screen to repaint and by how many columns the plot on
// screen moves first. At the repaint, RedrawnAtRepaint tells the picture
// which parts of its plot image to draw again.
//
// The plot's image is a ring of columns and the view moves on in whole
// columns, so a poll usually touches the newest column or two and the one
// the view moved into. The plot's last column lies under the panes' frames
// (the newest samples fall into the one before it) and is left out of the
// columns a poll draws.
//
// Row narrowing: while no shade comes or goes, a poll drawn over columns the
// screen already shows repaints only the rows its lines can reach in them
// (RowsChangedBy), not the columns' full height. A poll of the maximized
// window with 24 h in view (bench_window_poll BM_WindowPollPaintedMaximized24h,
// Release, a 1900 x 692 chart, medians of 6 x 10 runs interleaved) costs
// 84.5 us so, 94.0 us with the full height: 10 % saved, in every one of the
// six rounds. (BM_ChartPollRepaint24h paints the whole chart and does not
// go through here: 697 against 676 us, within noise.)

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <QRect>
#include <QRegion>
#include <QSize>

#include "model/history/history.h"
#include "protocol/status_block.h"
#include "ui/chart/chart_panes.h"
#include "ui/chart/chart_scale.h"

namespace ui {

using TimeRange = std::pair<model::WallTime, model::WallTime>;  // inclusive
using ColumnRuns = std::vector<std::pair<std::size_t, std::size_t>>;  // [first, last) each, in order

// The chart as the screen shows it: as the picture last painted it, the
// view moved on as far as polls since have scrolled it.
struct ChartShown {
  bool valid = false;  // the picture holds columns and pixels
  QSize plotSize;
  long long columnMs = 0;
  qint64 paletteKey = 0;
  model::WallTime from{};  // the first time in view on screen
  // The columns of the last repaint; `columnsCurrent` when they are what the
  // screen shows (no poll came since).
  const model::ColumnView* columns = nullptr;
  bool columnsCurrent = false;
  std::array<ValueScale, kChartPaneCount> scales{};
  std::array<std::pair<double, double>, kChartPaneCount> ranges{};  // the data each scale fits
};

// The chart after a poll that brought `block` (nullptr: none) at `newest`.
struct ChartPoll {
  ChartLayout layout{QSize()};
  int lineHeight = 0;
  std::array<int, kChartPaneCount> titleWidths{};  // the pane titles' widths in pixels
  long long columnMs = 0;
  qint64 paletteKey = 0;
  bool readOut = false;  // the hover read-out is shown
  model::WallTime from{};  // the first time in view now
  const protocol::TStatusBlock* block = nullptr;
  model::WallTime previous{};  // the poll before
  model::WallTime newest{};
  // The oldest samples folded into minutes or dropped since the last repaint.
  std::optional<TimeRange> changedOldest;
};

struct PollChange {
  QRegion region;  // to draw again
  int shift = 0;   // columns the plot moves to the left on screen first
};

// The columns from the poll before on, when nothing else of the chart
// changes (the view may move on by whole columns); else all of it.
PollChange ChangedByPoll(const ChartShown& shown, const ChartPoll& poll);

// Of the columns `touched` (the view moved on by `shift` since the last
// repaint), the rows a new sample `block` can change: around the lines when
// no shade changes, else all of them.
QRegion RowsChangedBy(const ChartShown& shown, const ChartLayout& layout, const QRect& touched,
                      const protocol::TStatusBlock& block, int shift);

// The plot image as the picture last drew it.
struct PlotDrawn {
  bool valid = false;
  QSize imageSize;
  qint64 paletteKey = 0;
  std::array<ValueScale, kChartPaneCount> scales{};
  std::vector<int> tickColumns;  // the time ticks' columns
};

// The plot to draw now: its columns were made afresh, or moved on by
// `shift` with the `changed` runs decimated again.
struct PlotToDraw {
  ChartLayout layout{QSize()};
  int lineHeight = 0;
  std::size_t columns = 0;
  bool columnsAfresh = true;
  std::size_t shift = 0;
  ColumnRuns changed;
  qint64 paletteKey = 0;
  std::array<ValueScale, kChartPaneCount> scales{};
  std::vector<int> tickColumns;
  QRegion exposed;  // what this repaint puts on screen
};

struct PlotRedraw {
  bool all = true;          // the whole image, made anew at the plot's size
  std::vector<QRect> clips;  // the parts of the plot to draw into the image
  // What lies beyond this repaint's exposed region and must be painted at
  // the next one: the value labels of a pane whose scale changed, or all of
  // the chart when a poll seemed to touch a few columns only.
  QRegion later;
};

PlotRedraw RedrawnAtRepaint(const PlotDrawn& drawn, const PlotToDraw& next);

}  // namespace ui
