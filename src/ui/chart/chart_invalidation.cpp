#include "ui/chart/chart_invalidation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

std::size_t Index(model::Series s) { return static_cast<std::size_t>(s); }

}  // namespace

PollChange ChangedByPoll(const ChartShown& shown, const ChartPoll& poll) {
  const ChartLayout& layout = poll.layout;
  const QRect plot = layout.plot;
  const PollChange all{QRegion(layout.whole), 0};
  const long long w = shown.columnMs;
  const bool same = shown.valid && !poll.readOut && shown.plotSize == plot.size() && w == poll.columnMs &&
                    shown.paletteKey == poll.paletteKey;
  if (!same) return all;
  // The view may have moved on by whole columns: the plot on screen moves
  // with it, and only what lies beside it is drawn again.
  // Measured from what the screen shows: a poll before may have moved it
  // on already, before the repaint that brings the picture along.
  const model::WallTime from = poll.from;
  const long long moved = (from - shown.from).count();
  if (moved < 0 || moved % w != 0 || moved / w >= plot.width() - 2) return all;
  const auto shift = static_cast<int>(moved / w);
  // A value beyond the range in view may change its pane's scale: that pane
  // is drawn again whole, with its value labels.
  QRegion panesAnew;
  if (poll.block != nullptr) {
    for (const PaneLook& look : PaneLooks()) {
      const auto pane = static_cast<std::size_t>(look.pane);
      auto [low, high] = shown.ranges[pane];
      if (std::isnan(low)) return all;
      bool wider = false;
      for (const model::Series s : look.series) {
        const double value = model::SeriesValue(*poll.block, s);
        if (!std::isfinite(value)) continue;
        wider = wider || value < low || value > high;
        low = std::min(low, value);
        high = std::max(high, value);
      }
      if (!wider) continue;
      const ValueScale scale = FitScale(low * look.factor, high * look.factor, look.minimumRange,
                                        std::max(2, layout.PaneRect(look.pane).height() / kChartTickSpacing));
      if (scale == shown.scales[pane]) continue;
      panesAnew += layout.PaneWithLabels(look.pane, poll.lineHeight);
    }
  }
  // From the previous sample's column, where a line to the new one starts,
  // to the column after the new one's.
  auto columnOf = [&](model::WallTime t) {
    return static_cast<int>(std::clamp<long long>((t - from).count() / w, 0, plot.width() - 1));
  };
  auto columns = [&](model::WallTime first, model::WallTime last) {
    const int left = columnOf(first);
    const int right = std::min(plot.width() - 1, columnOf(last) + 1);
    return QRect(plot.left() + left, plot.top(), right - left + 1, plot.height());
  };
  // The plot's last column lies under the panes' frames (the newest samples
  // fall into the one before it).
  const QRect hidden(plot.right(), plot.top(), 1, plot.height());
  const QRect touched = columns(poll.previous, poll.newest);
  const QRegion drawn = poll.block != nullptr && shown.columnsCurrent
                            ? RowsChangedBy(shown, layout, touched, *poll.block, shift)
                            : QRegion(touched);
  PollChange change{drawn - hidden + panesAnew, shift};
  // The oldest samples folded into their minutes, when that is in view. Should
  // it change a scale, the repaint finds out and draws all of the chart.
  if (poll.changedOldest && poll.changedOldest->second >= from) {
    change.region += columns(poll.changedOldest->first, poll.changedOldest->second);
  }
  if (shift > 0) {
    // The columns the view moved into (the scroll leaves them to be drawn;
    // the last one stays under the frames), and the pane titles, which stay
    // where they are while the plot moves.
    change.region += QRect(plot.right() - shift, plot.top(), shift, plot.height());
    // The time labels move with the plot: those that came into view on the
    // right or left it on the left are drawn again, with what lies beside
    // the plot.
    const int width = layout.whole.width();
    const int labelsTop = plot.bottom() + 1;
    const int labelsHeight = layout.whole.height() - labelsTop;
    change.region += QRect(0, labelsTop, plot.left() + kChartTimeTickSpacing, labelsHeight);
    change.region += QRect(plot.right() + 1 - shift - kChartTimeTickSpacing, labelsTop,
                           width - (plot.right() + 1 - shift - kChartTimeTickSpacing), labelsHeight);
    const int titleHeight = poll.lineHeight + 2;
    for (const PaneLook& look : PaneLooks()) {
      const QRect pane = layout.PaneRect(look.pane);
      const int titleWidth = poll.titleWidths[static_cast<std::size_t>(look.pane)];
      change.region += QRect(pane.left(), pane.top(), std::min(pane.width(), titleWidth + 8 + shift), titleHeight + 2);
    }
  }
  return change;
}

QRegion RowsChangedBy(const ChartShown& shown, const ChartLayout& layout, const QRect& touched,
                      const protocol::TStatusBlock& block, int shift) {
  const QRect plot = layout.plot;
  const model::ColumnView& v = *shown.columns;
  // The view's column c as it was at the last repaint, if it was in view.
  auto before = [&](int c) -> std::optional<std::size_t> {
    const long long i = static_cast<long long>(c) + shift;
    if (c < 0 || i >= static_cast<long long>(v.columns)) return std::nullopt;
    return static_cast<std::size_t>(i);
  };
  const int first = touched.left() - plot.left();
  const int last = touched.right() - plot.left();
  // A shade that comes or goes spans the whole height: a new warning or
  // fault, or samples where a poll brought none before (a gap's shade, an
  // absence's hatch).
  constexpr std::uint8_t kShaded = model::mark::kWarning | model::mark::kFault;
  const std::uint8_t newShades = model::SampleMarks(block) & kShaded;
  for (int c = first; c <= last; ++c) {
    const auto i = before(c);
    if (!i) {
      if (newShades != 0) return touched;
      continue;
    }
    const bool shaded = v.filled[*i] == 0 && (v.gap[*i] != 0 || v.absent[*i] != model::Hole::None);
    if (shaded || (newShades & ~v.marks[*i]) != 0) return touched;
  }
  // Otherwise only the lines change, between the least and the greatest
  // value drawn in these columns and the one before (where they join), the
  // new value included; balancing bands reach a few pixels beyond.
  QRegion rows;
  for (const PaneLook& look : PaneLooks()) {
    const QRect pane = layout.PaneRect(look.pane);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const model::Series s : look.series) {
      const double value = model::SeriesValue(block, s);
      if (std::isfinite(value)) {
        low = std::min(low, value);
        high = std::max(high, value);
      }
      for (int c = first - 1; c <= last; ++c) {
        const auto i = before(c);
        if (!i || std::isnan(v.low[Index(s)][*i])) continue;
        low = std::min(low, static_cast<double>(v.low[Index(s)][*i]));
        high = std::max(high, static_cast<double>(v.high[Index(s)][*i]));
      }
    }
    if (low > high) continue;
    const ValueScale& scale = shown.scales[static_cast<std::size_t>(look.pane)];
    const YMap y(scale.low, scale.high, pane, look.factor);
    const int margin = 2 + (look.pane == ChartPane::Cells ? static_cast<int>(std::ceil(kChartBandHalfWidth)) + 1 : 0);
    const int top = static_cast<int>(std::floor(y(static_cast<float>(high)))) - margin;
    const int bottom = static_cast<int>(std::floor(y(static_cast<float>(low)))) + margin;
    rows += QRect(touched.left(), top, touched.width(), bottom - top + 1).intersected(pane);
  }
  return rows;
}

PlotRedraw RedrawnAtRepaint(const PlotDrawn& drawn, const PlotToDraw& next) {
  const QRect plot = next.layout.plot;
  const auto n = static_cast<int>(next.columns);
  // The time ticks in the columns kept from the last repaint, where they now lie.
  const int kept = n - static_cast<int>(next.shift);
  auto keptTicks = [kept](const std::vector<int>& ticks, int by) {
    std::vector<int> inView;
    for (const int x : ticks) {
      if (x - by >= 0 && x - by < kept) inView.push_back(x - by);
    }
    return inView;
  };
  PlotRedraw redraw;
  // All of it, or the columns that changed since the last repaint when the
  // image still holds the rest (same size, palette, scales and time ticks,
  // the view at most moved on by whole columns).
  redraw.all = next.columnsAfresh || !drawn.valid || drawn.imageSize != plot.size() ||
               drawn.paletteKey != next.paletteKey ||
               keptTicks(drawn.tickColumns, static_cast<int>(next.shift)) != keptTicks(next.tickColumns, 0);
  if (redraw.all) {
    redraw.clips.push_back(plot);
    // A scale or the ticks changed where a poll seemed to touch a few columns
    // only: the rest of the chart is drawn at the next repaint.
    if (!(QRegion(next.layout.whole) - next.exposed).isEmpty()) redraw.later = next.layout.whole;
    return redraw;
  }
  // A pane whose scale changed is drawn again whole, with its value labels.
  QRegion panesAnew;
  for (const PaneLook& look : PaneLooks()) {
    const auto pane = static_cast<std::size_t>(look.pane);
    if (drawn.scales[pane] == next.scales[pane]) continue;
    panesAnew += next.layout.PaneRect(look.pane);
    const QRect withLabels = next.layout.PaneWithLabels(look.pane, next.lineHeight);
    if (!(QRegion(withLabels) - next.exposed).isEmpty()) redraw.later += withLabels;
  }
  // A column's line reaches to the middle of the one before: the column
  // after a changed one is drawn again too.
  for (const auto& [first, last] : next.changed) {
    const int right = std::min(n, static_cast<int>(last) + 1);
    redraw.clips.emplace_back(plot.left() + static_cast<int>(first), plot.top(), right - static_cast<int>(first),
                              plot.height());
  }
  for (const QRect& pane : panesAnew) redraw.clips.push_back(pane);
  return redraw;
}

}  // namespace ui
