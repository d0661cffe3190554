#pragma once
// The history chart's picture: everything the chart shows but its span
// buttons and the hover read-out, painted from the history at a given size,
// palette and view. Not a widget: the widget hands it the view and a painter
// and tells it what a poll changed.
//
// Each pixel column draws the least and greatest value of the samples that
// fall into it, so a repaint costs the same however many hours are in view
// and no spike is ever hidden. The plot is drawn pixel by pixel into an
// image of its own, kept between repaints with the columns it was drawn
// from: a repaint redraws only the columns that changed since (those a new
// sample or the folding of the oldest samples into minutes touched, and
// those the view moved into), see chart_invalidation.h.

#include <array>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QSize>

#include "model/history/history.h"
#include "ui/chart/chart_invalidation.h"
#include "ui/chart/chart_panes.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/column_ranges.h"
#include "ui/chart/static_text_cache.h"

class QPainter;

namespace ui {

class ChartPicture {
 public:
  explicit ChartPicture(const model::History& history) : history_(history) {}

  // What one repaint draws: a chart of `size` showing `columnMs` milliseconds
  // per pixel column of the plot from `from` on.
  struct Frame {
    QSize size;
    const QPalette& palette;
    const QFont& font;
    char separator;  // the locale's decimal separator
    model::WallTime from;
    long long columnMs;
    int legendLeft;  // where the legend starts, right of the span buttons
  };
  struct Painted {
    bool plot = false;  // the plot had room and was drawn
    QRegion later;      // to paint at the next repaint, beyond the exposed region
  };
  // Paints what lies in `exposed`, the columns brought up to the history first.
  Painted Paint(QPainter& painter, const QRegion& exposed, const Frame& frame);

  // After the history was appended to: the times (inclusive) whose columns
  // must be decimated again, at the newest or the oldest end.
  void NoteNewest(model::WallTime from, model::WallTime to);
  void NoteOldest(model::WallTime from, model::WallTime to);
  // After the history was started or cleared: every column made afresh.
  void Invalidate() { columnsValid_ = false; }

  // The columns of the last repaint, for the read-out.
  const model::ColumnView& Columns() const { return columns_; }
  // What the last repaint drew, as the invalidation of a poll needs it.
  ChartShown Shown(model::WallTime shownFrom, bool columnsCurrent) const;
  const std::optional<TimeRange>& ChangedOldest() const { return changedOldest_; }
  std::array<int, kChartPaneCount> TitleWidths(const QFont& font);
  // The legend's width from its first mark to its last text.
  int LegendWidth(const QFont& font);

 private:
  // Brings columns_ up to the view: shifted and partly decimated again when
  // the view moved on by whole columns, else decimated afresh.
  void UpdateColumns(const QRect& plot, model::WallTime from, long long columnMs);
  // The time ticks in view, taken from those worked out ahead.
  void UpdateTimeTicks(long long fromMs, long long toMs, int plotWidth);
  void PaintPanes(QPainter& painter, const QRegion& exposed, const Frame& frame, const ChartLayout& layout,
                  QRegion& later);
  void PaintLegend(QPainter& painter, const Frame& frame);

  const model::History& history_;
  // The columns in view, reused by every repaint, and what they were made for.
  model::ColumnView columns_;
  ColumnRanges ranges_;  // of columns_, per pane's series
  bool columnsValid_ = false;
  QSize columnsSize_;
  model::WallTime columnsFrom_{};
  long long columnMs_ = 0;
  // The columns decimated again at the last update, [first, last), after the
  // view moved on by `shift_`; all of them when columnsAfresh_.
  ColumnRuns changedColumns_;
  bool columnsAfresh_ = true;
  std::size_t shift_ = 0;
  // Times (inclusive) whose columns must be decimated again.
  std::optional<TimeRange> changedNewest_;
  std::optional<TimeRange> changedOldest_;
  model::ColumnView scratch_;

  // The plot's pixels, a ring of columns: the view's column c lies at image
  // column (c + ringFirst_) modulo the width. `drawn_` says what they show.
  QImage plotImage_;
  int ringFirst_ = 0;
  PlotDrawn drawn_;
  std::array<std::pair<double, double>, kChartPaneCount> scaleRanges_{};  // the data each scale fits

  std::vector<TimeTick> timeTicks_;       // those in view
  std::vector<TimeTick> ticksAhead_;      // over three spans from ticksFor_'s start
  std::array<long long, 3> ticksFor_{};  // from, to of ticksAhead_, and the plot's width
  StaticTextCache texts_;                 // every label, laid out once
};

}  // namespace ui
