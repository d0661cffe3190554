// The history chart's painting: per pane its shading, scale, balancing bands
// and one min/max line per column and series; the time axis, the legend and
// the hover read-out.

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ui/chart/chart_scale.h"
#include "ui/chart/history_chart.h"
#include "ui/chart/opaque_copy.h"
#include "ui/feedback_colours.h"

namespace ui {
namespace {

using model::Series;

constexpr int kStripHeight = 24;
constexpr int kTickSpacing = 28;       // least room between value ticks
constexpr int kTimeTickSpacing = 110;  // least room between time labels
constexpr int kReadOutReach = 6;       // columns either side of the pointer
constexpr double kShadeAmount = 0.3;   // warning, fault, gap and band tints over the background
constexpr double kBandHalfWidth = 4;   // pixels of the balancing band beyond the line

struct PaneLook {
  HistoryChart::Pane pane;
  const char* title;
  std::vector<Series> series;
  double factor;        // from the history's unit to the pane's
  double minimumRange;  // in the pane's unit; the cells' and their spread's alike
  int readOutDecimals;
  const char* unit;
};

const std::array<PaneLook, HistoryChart::kPaneCount>& PaneLooks() {
  static const std::array<PaneLook, HistoryChart::kPaneCount> looks = {{
      {HistoryChart::Pane::Cells, "Cell voltages, V", {Series::Cell1, Series::Cell2, Series::Cell3, Series::Cell4},
       1.0, 0.02, 3, "V"},
      {HistoryChart::Pane::Spread, "Cell spread (highest - lowest), mV", {Series::Spread}, 1000.0, 20.0, 0, "mV"},
      {HistoryChart::Pane::Battery, "Battery voltage, V", {Series::Battery}, 1.0, 0.05, 2, "V"},
      {HistoryChart::Pane::Temperature, "Temperature, \u00B0C", {Series::Temperature}, 1.0, 2.0, 0, "\u00B0C"},
  }};
  return looks;
}

std::size_t Index(Series s) { return static_cast<std::size_t>(s); }

QColor SeriesColour(Series s, const QPalette& palette) {
  switch (s) {
    case Series::Cell1: return HistoryChart::CellColour(1);
    case Series::Cell2: return HistoryChart::CellColour(2);
    case Series::Cell3: return HistoryChart::CellColour(3);
    case Series::Cell4: return HistoryChart::CellColour(4);
    case Series::Temperature: return QColor(0x8C, 0x56, 0x4B);
    default: return palette.color(QPalette::WindowText);
  }
}

QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

// Runs of pixel columns, [first, last) each, in order.
using ColumnRuns = std::vector<std::pair<std::size_t, std::size_t>>;

// Maps a pane's values to its pixel rows.
struct YMap {
  YMap(double low, double high, const QRect& pane, double factor)
      : rect(pane), low(low), bottom(pane.bottom()), factor(factor), perUnit((pane.height() - 1) / (high - low)) {}
  double operator()(float value) const { return bottom - (value * factor - low) * perUnit; }

  QRect rect;

 private:
  double low;
  double bottom;
  double factor;
  double perUnit;  // pixels per unit of the pane
};

// One vertical line per column from its least to its greatest value. Where
// no gap lies between a column and the previous one with samples, they are
// joined: a neighbouring column's line reaches to the middle of the previous
// one's range, a column further away gets a line of its own to it.
// The vertical lines go out as rectangles one pixel wide: a plain fill is far
// cheaper than a stroked line.
// Only the columns of `runs` ([first, last) each) are made, and the lines
// that reach into them.
void AppendSegments(const model::ColumnView& view, Series series, const YMap& y, const ColumnRuns& runs,
                    std::vector<QRect>& columns, std::vector<QLineF>& lines) {
  const std::vector<float>& low = view.low[Index(series)];
  const std::vector<float>& high = view.high[Index(series)];
  bool havePrevious = false;
  std::size_t previous = 0;
  double previousTop = 0;
  double previousBottom = 0;
  const double left = y.rect.left() + 0.5;
  for (const auto& [first, last] : runs) {
    // From the column with samples before the run, to the first one after it.
    std::size_t c = first;
    havePrevious = false;
    while (c > 0 && std::isnan(low[c - 1])) --c;
    if (c > 0) --c;
    for (; c < view.columns; ++c) {
      if (std::isnan(low[c])) continue;
      const double x = left + static_cast<double>(c);
      const double bottom = y(low[c]);
      const double top = y(high[c]);
      if (c < first || c >= last) {
        if (c >= last && havePrevious && view.joined[c] && c != previous + 1) {
          const double previousMiddle = (previousTop + previousBottom) / 2;
          lines.emplace_back(left + static_cast<double>(previous), std::clamp((top + bottom) / 2, previousTop, previousBottom),
                             x, std::clamp(previousMiddle, top, bottom));
        }
        if (c >= last) break;
        havePrevious = true;
        previous = c;
        previousTop = top;
        previousBottom = bottom;
        continue;
      }
      double drawnTop = top;
      double drawnBottom = bottom;
      if (havePrevious && view.joined[c]) {
        const double previousMiddle = (previousTop + previousBottom) / 2;
        if (c == previous + 1) {
          drawnTop = std::min(drawnTop, previousMiddle);
          drawnBottom = std::max(drawnBottom, previousMiddle);
        } else {
          const double from = std::clamp((top + bottom) / 2, previousTop, previousBottom);
          const double to = std::clamp(previousMiddle, top, bottom);
          lines.emplace_back(left + static_cast<double>(previous), from, x, to);
        }
      }
      const int columnTop = static_cast<int>(std::floor(drawnTop));
      columns.emplace_back(static_cast<int>(x), columnTop, 1, static_cast<int>(std::floor(drawnBottom)) - columnTop + 1);
      havePrevious = true;
      previous = c;
      previousTop = top;
      previousBottom = bottom;
    }
  }
}

// A band around a cell's line where it is balanced: one column per marked
// column, a few pixels beyond the line's range on either side.
void AppendBand(const model::ColumnView& view, Series series, const YMap& y, std::uint8_t mark,
                const ColumnRuns& runs, std::vector<QRect>& columns) {
  const std::vector<float>& low = view.low[Index(series)];
  const std::vector<float>& high = view.high[Index(series)];
  const double left = y.rect.left() + 0.5;
  for (const auto& [first, last] : runs) {
    for (std::size_t c = first; c < last; ++c) {
      if (std::isnan(low[c]) || (view.marks[c] & mark) == 0) continue;
      const double x = left + static_cast<double>(c);
      const int top = static_cast<int>(std::floor(y(high[c]) - kBandHalfWidth));
      columns.emplace_back(static_cast<int>(x), top, 1,
                           static_cast<int>(std::floor(y(low[c]) + kBandHalfWidth)) - top + 1);
    }
  }
}

// The plot's image is a ring of columns: the view's column c lies at
// (c + first) modulo the width, so that when the view moves on by whole
// columns only `first` moves, not the pixels. `Pieces` splits a run of view
// columns into the runs of image columns that hold it, at most two.
struct PlotRing {
  int width = 0;
  int first = 0;
  template <typename Piece>  // piece(image column, view column, count)
  void Pieces(int column, int count, Piece piece) const {
    const int at = (column + first) % width;
    const int before = std::min(count, width - at);
    if (before > 0) piece(at, column, before);
    if (count > before) piece(0, column + before, count - before);
  }
};

// Stores into the plot's image; coordinates are the widget's, clipped to the
// plot that starts at `origin`.
class PixelCanvas {
 public:
  PixelCanvas(QImage& image, QPoint origin, PlotRing ring)
      : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), bounds_(image.rect()), origin_(origin), ring_(ring) {}

  // One pixel column at widget x from row `top` to `bottom` (inclusive): the
  // lines of the plot are thousands of these.
  void FillColumn(int x, int top, int bottom, QRgb colour) {
    x -= origin_.x();
    top = std::max(top - origin_.y(), bounds_.top());
    bottom = std::min(bottom - origin_.y(), bounds_.bottom());
    if (x < bounds_.left() || x > bounds_.right() || top > bottom) return;
    x = (x + ring_.first) % ring_.width;
    uchar* row = bits_ + static_cast<qsizetype>(top) * bytesPerLine_;
    for (int y = top; y <= bottom; ++y, row += bytesPerLine_) reinterpret_cast<QRgb*>(row)[x] = colour;
  }

  void Fill(const QRect& area, const QRect& clip, QRgb colour) {
    const QRect r = area.intersected(clip).translated(-origin_).intersected(bounds_);
    if (r.isEmpty()) return;
    ring_.Pieces(r.left(), r.width(), [&](int at, int, int count) {
      uchar* row = bits_ + static_cast<qsizetype>(r.top()) * bytesPerLine_;
      for (int y = r.top(); y <= r.bottom(); ++y, row += bytesPerLine_) {
        std::fill_n(reinterpret_cast<QRgb*>(row) + at, count, colour);
      }
    });
  }

 private:
  uchar* bits_;
  qsizetype bytesPerLine_;
  QRect bounds_;
  QPoint origin_;
  PlotRing ring_;
};

bool SameScale(const ValueScale& a, const ValueScale& b) {
  return a.low == b.low && a.high == b.high && a.first == b.first && a.step == b.step && a.decimals == b.decimals;
}

}  // namespace

QRect HistoryChart::PaneWithLabels(Pane pane) const {
  const QRect r = PaneRect(pane);
  const int lineHeight = QFontMetrics(font()).height();
  return QRect(0, r.top() - lineHeight, r.right() + 1, r.height() + 2 * lineHeight).intersected(rect());
}

void HistoryChart::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  Render(painter, event->region());
}

HistoryChart::PollChange HistoryChart::ChangedByPoll(const protocol::TStatusBlock* block, model::WallTime previous,
                                                      bool columnsShown) const {
  const QRect plot = PlotRect();
  const PollChange all{QRegion(rect()), 0};
  const long long w = cache_.columnMs;
  const bool same = cache_.columnsValid && cache_.imageValid && !hoverX_ && cache_.size == plot.size() &&
                    w == ColumnMs() && cache_.paletteKey == palette().cacheKey();
  if (!same) return all;
  // The view may have moved on by whole columns: the plot on screen moves
  // with it, and only what lies beside it is drawn again.
  // Measured from what the screen shows: a poll before may have moved it
  // on already, before the repaint that brings the cache along.
  const model::WallTime from = ViewFrom();
  const long long moved = (from - shownFrom_).count();
  if (moved < 0 || moved % w != 0 || moved / w >= plot.width() - 2) return all;
  const auto shift = static_cast<int>(moved / w);
  // A value beyond the range in view may change its pane's scale: that pane
  // is drawn again whole, with its value labels.
  QRegion panesAnew;
  if (block != nullptr) {
    for (const PaneLook& look : PaneLooks()) {
      const std::size_t pane = static_cast<std::size_t>(look.pane);
      auto [low, high] = cache_.ranges[pane];
      if (std::isnan(low)) return all;
      bool wider = false;
      for (const Series s : look.series) {
        const double value = model::SeriesValue(*block, s);
        if (!std::isfinite(value)) continue;
        wider = wider || value < low || value > high;
        low = std::min(low, value);
        high = std::max(high, value);
      }
      if (!wider) continue;
      const ValueScale scale = FitScale(low * look.factor, high * look.factor, look.minimumRange,
                                        std::max(2, PaneRect(look.pane).height() / kTickSpacing));
      if (SameScale(scale, cache_.scales[pane])) continue;
      panesAnew += PaneWithLabels(look.pane);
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
  const QRect touched = columns(previous, history_.Newest());
  const QRegion drawn = block != nullptr && columnsShown ? RowsChangedBy(touched, *block, shift) : QRegion(touched);
  PollChange change{drawn - hidden + panesAnew, shift};
  // The oldest samples folded into their minutes, when that is in view. Should
  // it change a scale, the repaint finds out and draws all of the chart.
  if (changedOldest_ && changedOldest_->second >= from) {
    change.region += columns(changedOldest_->first, changedOldest_->second);
  }
  if (shift > 0) {
    // The columns the view moved into (the scroll leaves them to be drawn;
    // the last one stays under the frames), and the pane titles, which stay
    // where they are while the plot moves.
    change.region += QRect(plot.right() - shift, plot.top(), shift, plot.height());
    // The time labels move with the plot: those that came into view on the
    // right or left it on the left are drawn again, with what lies beside
    // the plot.
    const int labelsTop = plot.bottom() + 1;
    const int labelsHeight = height() - labelsTop;
    change.region += QRect(0, labelsTop, plot.left() + kTimeTickSpacing, labelsHeight);
    change.region += QRect(plot.right() + 1 - shift - kTimeTickSpacing, labelsTop,
                           width() - (plot.right() + 1 - shift - kTimeTickSpacing), labelsHeight);
    const int titleHeight = QFontMetrics(font()).height() + 2;
    for (const PaneLook& look : PaneLooks()) {
      const QRect pane = PaneRect(look.pane);
      const int titleWidth = static_cast<int>(std::ceil(texts_.Width(QString::fromUtf8(look.title), font())));
      change.region += QRect(pane.left(), pane.top(), std::min(pane.width(), titleWidth + 8 + shift), titleHeight + 2);
    }
  }
  return change;
}

QRegion HistoryChart::RowsChangedBy(const QRect& touched, const protocol::TStatusBlock& block, int shift) const {
  const QRect plot = PlotRect();
  const auto& v = columns_;
  // The view's column c as it was at the last repaint, if it was in view.
  auto before = [&](int c) -> std::optional<std::size_t> {
    const long long i = static_cast<long long>(c) + shift;
    if (c < 0 || i >= static_cast<long long>(v.columns)) return std::nullopt;
    return static_cast<std::size_t>(i);
  };
  const int first = touched.left() - plot.left();
  const int last = touched.right() - plot.left();
  // A shade that comes or goes spans the whole height: a new warning or
  // fault, or samples where a poll brought none before.
  constexpr std::uint8_t kShaded = model::mark::kWarning | model::mark::kFault;
  const std::uint8_t newShades = model::SampleMarks(block) & kShaded;
  for (int c = first; c <= last; ++c) {
    const auto i = before(c);
    if (!i) {
      if (newShades != 0) return touched;
      continue;
    }
    if ((v.gap[*i] != 0 && v.filled[*i] == 0) || (newShades & ~v.marks[*i]) != 0) return touched;
  }
  // Otherwise only the lines change, between the least and the greatest
  // value drawn in these columns and the one before (where they join), the
  // new value included; balancing bands reach a few pixels beyond.
  QRegion rows;
  for (const PaneLook& look : PaneLooks()) {
    const QRect pane = PaneRect(look.pane);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series s : look.series) {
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
    const ValueScale& scale = cache_.scales[static_cast<std::size_t>(look.pane)];
    const YMap y(scale.low, scale.high, pane, look.factor);
    const int margin = 2 + (look.pane == Pane::Cells ? static_cast<int>(std::ceil(kBandHalfWidth)) + 1 : 0);
    const int top = static_cast<int>(std::floor(y(static_cast<float>(high)))) - margin;
    const int bottom = static_cast<int>(std::floor(y(static_cast<float>(low)))) + margin;
    rows += QRect(touched.left(), top, touched.width(), bottom - top + 1).intersected(pane);
  }
  return rows;
}

void HistoryChart::Render(QPainter& painter, const QRegion& exposedArea) {
  const QRegion exposed = exposedArea.isEmpty() ? QRegion(rect()) : exposedArea;
  const QRect plot = PlotRect();
  const QColor window = palette().color(QPalette::Window);
  if (plot.width() <= 0 || plot.height() <= 0) {
    painter.fillRect(rect(), window);
    PaintLegend(painter);
    return;
  }
  // Around the plot only: the plot's image covers the rest.
  for (const QRect& around : {QRect(0, 0, width(), plot.top()), QRect(0, plot.top(), plot.left(), plot.height()),
                              QRect(plot.right() + 1, plot.top(), width() - plot.right() - 1, plot.height()),
                              QRect(0, plot.bottom() + 1, width(), height() - plot.bottom() - 1)}) {
    if (exposed.intersects(around)) painter.fillRect(around, window);
  }
  if (exposed.boundingRect().top() < plot.top()) PaintLegend(painter);
  UpdateColumns(plot);
  PaintPanes(painter, exposed);
  if (hoverX_) PaintReadOut(painter, *hoverX_ - plot.left());
}

void HistoryChart::PaintPanes(QPainter& painter, const QRegion& exposed) {
  const QPalette& pal = palette();
  const char separator = services_.separator();
  const QRect plot = PlotRect();
  const long long fromMs = ViewFrom().time_since_epoch().count();
  const long long toMs = ViewTo().time_since_epoch().count();
  // The ticks of three spans from the view's start on are worked out at once:
  // a view that moves on at every poll or two takes its ticks from those.
  const long long span = toMs - fromMs;
  if (ticksFor_[2] != plot.width() || ticksFor_[1] - ticksFor_[0] != 3 * span || fromMs < ticksFor_[0] ||
      toMs > ticksFor_[1]) {
    ticksAhead_ = TimeTicks(fromMs, fromMs + 3 * span, 3 * plot.width(), kTimeTickSpacing);
    ticksFor_ = {fromMs, fromMs + 3 * span, plot.width()};
  }
  timeTicks_.clear();
  for (const TimeTick& tick : ticksAhead_) {
    if (tick.ms >= fromMs && tick.ms < toMs) timeTicks_.push_back(tick);
  }
  const std::vector<TimeTick>& timeTicks = timeTicks_;
  auto tickX = [&](long long ms) {
    return plot.left() + static_cast<int>((ms - fromMs) * plot.width() / std::max(1LL, toMs - fromMs));
  };
  // Opaque colours blended over the pane's background, so that every pixel
  // of the plot is a plain store.
  const QColor base = pal.color(QPalette::Base);
  const QRgb warning = Blend(base, WarningColour(pal), kShadeAmount).rgb();
  const QRgb fault = Blend(base, ErrorColour(pal), kShadeAmount).rgb();
  const QRgb gap = Blend(base, pal.color(QPalette::Mid), kShadeAmount).rgb();
  const QRgb grid = Blend(base, pal.color(QPalette::Mid), 0.45).rgb();
  const int lineHeight = QFontMetrics(font()).height();

  // The columns to draw: all of them, or those that changed since the last
  // repaint when the image still holds the rest (same size, palette, scales
  // and time ticks, the view at most moved on by whole columns).
  std::array<ValueScale, kPaneCount> scales{};
  for (const PaneLook& look : PaneLooks()) {
    const QRect rect = PaneRect(look.pane);
    const auto [low, high] = ranges_.Range(look.series);
    cache_.ranges[static_cast<std::size_t>(look.pane)] = {low, high};
    scales[static_cast<std::size_t>(look.pane)] =
        FitScale(low * look.factor, high * look.factor, look.minimumRange, std::max(2, rect.height() / kTickSpacing));
  }
  std::vector<int> tickColumns;
  for (const TimeTick& tick : timeTicks) tickColumns.push_back(tickX(tick.ms) - plot.left());
  const auto n = static_cast<int>(columns_.columns);
  const int kept = n - static_cast<int>(shift_);
  auto keptTicks = [kept](const std::vector<int>& ticks, int by) {
    std::vector<int> inView;
    for (const int x : ticks) {
      if (x - by >= 0 && x - by < kept) inView.push_back(x - by);
    }
    return inView;
  };
  const bool redrawAll = redrawAll_ || !cache_.imageValid || plotImage_.size() != plot.size() ||
                         cache_.paletteKey != pal.cacheKey() ||
                         keptTicks(cache_.tickColumns, static_cast<int>(shift_)) != keptTicks(tickColumns, 0);
  // A pane whose scale changed is drawn again whole, with its value labels.
  QRegion panesAnew;
  for (const PaneLook& look : PaneLooks()) {
    const auto pane = static_cast<std::size_t>(look.pane);
    if (redrawAll || SameScale(cache_.scales[pane], scales[pane])) continue;
    panesAnew += PaneRect(look.pane);
    const QRect withLabels = PaneWithLabels(look.pane);
    if (!(QRegion(withLabels) - exposed).isEmpty()) update(withLabels);
  }
  std::vector<QRect> clips;
  if (redrawAll) {
    if (plotImage_.size() != plot.size()) plotImage_ = QImage(plot.size(), QImage::Format_RGB32);
    ringFirst_ = 0;
    clips.push_back(plot);
  } else {
    // The columns that left the view on the left hold those it moved into.
    ringFirst_ = (ringFirst_ + static_cast<int>(shift_)) % plot.width();
    // A column's line reaches to the middle of the one before: the column
    // after a changed one is drawn again too.
    for (const auto& [first, last] : changedColumns_) {
      const int right = std::min(n, static_cast<int>(last) + 1);
      clips.emplace_back(plot.left() + static_cast<int>(first), plot.top(), right - static_cast<int>(first),
                         plot.height());
    }
    for (const QRect& pane : panesAnew) clips.push_back(pane);
  }
  // A scale or the ticks changed where a poll seemed to touch a few columns
  // only: the rest of the chart is drawn at the next repaint.
  if (redrawAll && !(QRegion(rect()) - exposed).isEmpty()) update();
  cache_.imageValid = true;
  unpaintedPoll_ = false;
  shownFrom_ = ViewFrom();
  cache_.paletteKey = pal.cacheKey();
  cache_.scales = scales;
  cache_.tickColumns = std::move(tickColumns);

  // The plot is drawn pixel by pixel into an image and put on screen in one
  // copy: thousands of one-pixel columns cost far less that way than as
  // painter calls. Text goes on top with the painter.
  // The columns whose rectangles and lines are made: those drawn into the
  // image and those put on screen.
  auto runsOf = [&](const QRect& area, const std::vector<QRect>& drawn) {
    ColumnRuns runs;
    QRegion wanted = exposed.intersected(area);
    for (const QRect& clip : drawn) wanted += clip;
    std::vector<std::pair<int, int>> spans;
    for (const QRect& r : wanted) spans.emplace_back(r.left() - plot.left(), r.right() + 1 - plot.left());
    std::sort(spans.begin(), spans.end());
    for (const auto& [first, last] : spans) {
      const auto a = static_cast<std::size_t>(std::clamp(first, 0, n));
      const auto b = static_cast<std::size_t>(std::clamp(last, 0, n));
      if (!runs.empty() && a <= runs.back().second) {
        runs.back().second = std::max(runs.back().second, b);
      } else if (a < b) {
        runs.emplace_back(a, b);
      }
    }
    return runs;
  };
  const PlotRing ring{plot.width(), ringFirst_};
  PixelCanvas canvas(plotImage_, plot.topLeft(), ring);
  // Every fill of the plot lands in the parts to draw only: those of the
  // whole plot, or of the pane at hand.
  const std::vector<QRect>* drawn = &clips;
  auto fill = [&canvas, &drawn](const QRect& area, const QRect& clip, QRgb colour) {
    for (const QRect& part : *drawn) {
      if (!area.intersects(part)) continue;
      canvas.Fill(area, clip.intersected(part), colour);
    }
  };
  std::vector<std::uint8_t> drawColumn(static_cast<std::size_t>(std::max(n, 0)), 0);
  // One-pixel columns, each only where it is to be drawn.
  auto fillColumns = [&](const std::vector<QRect>& columns, const QRect& clip, QRgb colour) {
    for (const QRect& r : columns) {
      const int c = r.left() - plot.left();
      if (c < 0 || c >= n || drawColumn[static_cast<std::size_t>(c)] == 0) continue;
      canvas.FillColumn(r.left(), std::max(r.top(), clip.top()), std::min(r.bottom(), clip.bottom()), colour);
    }
  };
  // Between the panes, the window's colour.
  int paneGapTop = plot.top();
  for (const PaneLook& look : PaneLooks()) {
    const QRect pane = PaneRect(look.pane);
    fill(QRect(plot.left(), paneGapTop, plot.width(), pane.top() - paneGapTop), plot, pal.color(QPalette::Window).rgb());
    paneGapTop = pane.bottom() + 1;
  }
  fill(QRect(plot.left(), paneGapTop, plot.width(), plot.bottom() + 1 - paneGapTop), plot,
              pal.color(QPalette::Window).rgb());

  std::vector<QRect> paneClips;
  struct Joins {
    QColor colour;
    QRect clip;
    std::vector<QLineF> lines;
  };
  std::vector<Joins> joins;
  struct Label {
    QRect rect;
    int flags;
    QString text;
  };
  std::vector<Label> labels;
  std::vector<QRect> columnRects;
  columnRects.reserve(columns_.columns);
  const auto& v = columns_;

  for (const PaneLook& look : PaneLooks()) {
    const QRect rect = PaneRect(look.pane);
    if (rect.height() <= 4) continue;
    // What of this pane is drawn into the image, and the columns whose
    // rectangles and lines are made: those and those put on screen.
    paneClips.clear();
    for (const QRect& clip : clips) {
      if (const QRect part = clip.intersected(rect); !part.isEmpty()) paneClips.push_back(part);
    }
    drawn = &paneClips;
    std::fill(drawColumn.begin(), drawColumn.end(), 0);
    for (const QRect& columns : paneClips) {
      std::fill(drawColumn.begin() + std::clamp(columns.left() - plot.left(), 0, n),
                drawColumn.begin() + std::clamp(columns.right() + 1 - plot.left(), 0, n), 1);
    }
    const ColumnRuns runs = runsOf(rect, paneClips);
    fill(rect, rect, base.rgb());
    auto shade = [&](QRgb colour, auto condition) {
      for (const auto& [runFirst, runLast] : runs) {
        std::size_t c = runFirst;
        while (c < runLast) {
          if (!condition(c)) {
            ++c;
            continue;
          }
          const std::size_t first = c;
          while (c < runLast && condition(c)) ++c;
          fill(QRect(rect.left() + static_cast<int>(first), rect.top(), static_cast<int>(c - first), rect.height()),
               rect, colour);
        }
      }
    };
    shade(gap, [&v](std::size_t c) { return v.gap[c] && !v.filled[c]; });
    shade(warning, [&v](std::size_t c) {
      return (v.marks[c] & (model::mark::kWarning | model::mark::kFault)) == model::mark::kWarning;
    });
    shade(fault, [&v](std::size_t c) { return (v.marks[c] & model::mark::kFault) != 0; });

    const ValueScale& scale = scales[static_cast<std::size_t>(look.pane)];
    const YMap y(scale.low, scale.high, rect, look.factor);

    for (const TimeTick& tick : timeTicks) fill(QRect(tickX(tick.ms), rect.top(), 1, rect.height()), rect, grid);
    for (double value = scale.first; value <= scale.high; value += scale.step) {
      const int yPx = static_cast<int>(std::lround(y(static_cast<float>(value / look.factor))));
      fill(QRect(rect.left(), yPx, rect.width(), 1), rect, grid);
      // Put into words only where it is to be drawn.
      const QRect label(0, yPx - lineHeight / 2, rect.left() - 4, lineHeight);
      if (exposed.intersects(label)) {
        labels.push_back({label, Qt::AlignRight | Qt::AlignVCenter, FormatValue(value, scale.decimals, separator)});
      }
    }

    if (look.pane == Pane::Cells) {
      for (int cell = 1; cell <= 4; ++cell) {
        columnRects.clear();
        const auto bit = static_cast<std::uint8_t>(model::mark::kBalancingCell1 << (cell - 1));
        AppendBand(v, look.series[static_cast<std::size_t>(cell - 1)], y, bit, runs, columnRects);
        fillColumns(columnRects, rect, Blend(base, CellColour(cell), kShadeAmount).rgb());
      }
    }
    for (const Series s : look.series) {
      Joins join{SeriesColour(s, pal), rect, {}};
      columnRects.clear();
      AppendSegments(v, s, y, runs, columnRects, join.lines);
      fillColumns(columnRects, rect, join.colour.rgb());
      if (!join.lines.empty()) joins.push_back(std::move(join));
    }

    // As wide as the title, so that a repaint of a few columns far from it skips it.
    const QString title = QString::fromUtf8(look.title);
    const int titleWidth = static_cast<int>(std::ceil(texts_.Width(title, font())));
    labels.push_back({QRect(rect.left() + 6, rect.top() + 2, std::min(rect.width() - 12, titleWidth + 2),
                            std::min(rect.height() - 4, lineHeight)),
                      Qt::AlignLeft | Qt::AlignTop, title});
  }

  for (const QRect& shown : exposed.intersected(plot)) {
    ring.Pieces(shown.left() - plot.left(), shown.width(), [&](int at, int column, int count) {
      CopyOpaque(painter, QRect(plot.left() + column, shown.top(), count, shown.height()), plotImage_,
                 QPoint(at, shown.top() - plot.top()));
    });
  }
  // Lines between columns with samples far apart (a view of minutes).
  for (const Joins& join : joins) {
    painter.save();
    painter.setClipRect(join.clip);
    painter.setPen(QPen(join.colour, 1, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(join.lines.data(), static_cast<int>(join.lines.size()));
    painter.restore();
  }
  painter.setPen(pal.color(QPalette::WindowText));
  for (const Label& label : labels) {
    if (exposed.intersects(label.rect)) texts_.Draw(painter, label.rect, label.flags, label.text);
  }
  // Each pane's frame, as four lines of a pixel: filled, not stroked.
  const QColor frame = pal.color(QPalette::Mid);
  for (const PaneLook& look : PaneLooks()) {
    const QRect r = PaneRect(look.pane);
    for (const QRect& edge : {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                              QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())}) {
      if (exposed.intersects(edge)) painter.fillRect(edge, frame);
    }
  }

  painter.setPen(pal.color(QPalette::WindowText));
  for (const TimeTick& tick : timeTicks) {
    const QRect label(tickX(tick.ms) - kTimeTickSpacing / 2, plot.bottom() + 2, kTimeTickSpacing, lineHeight);
    if (exposed.intersects(label)) texts_.Draw(painter, label, Qt::AlignHCenter | Qt::AlignTop, tick.label);
  }
}

void HistoryChart::PaintLegend(QPainter& painter) {
  const QPalette& pal = palette();
  int x = 0;
  for (const QObject* child : children()) {
    if (const auto* w = qobject_cast<const QWidget*>(child)) x = std::max(x, w->geometry().right());
  }
  x += 24;
  const int middle = kStripHeight / 2;
  auto entry = [&](const QString& text, auto drawMark) {
    drawMark(QRect(x, middle - 5, 18, 10));
    x += 22;
    painter.setPen(pal.color(QPalette::WindowText));
    const int width = static_cast<int>(std::ceil(texts_.Width(text, font())));
    texts_.Draw(painter, QRect(x, 0, width + 2, kStripHeight), Qt::AlignVCenter, text);
    x += width + 14;
  };
  for (int cell = 1; cell <= 4; ++cell) {
    entry(QStringLiteral("Cell #%1").arg(cell), [&](const QRect& r) {
      painter.setPen(QPen(CellColour(cell), 2));
      painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    });
  }
  entry(QStringLiteral("Balancing"), [&](const QRect& r) {
    painter.fillRect(r, Blend(pal.color(QPalette::Base), CellColour(1), kShadeAmount));
    painter.setPen(QPen(CellColour(1), 1));
    painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
  });
  const QColor base = pal.color(QPalette::Base);
  entry(QStringLiteral("WARNING"), [&](const QRect& r) { painter.fillRect(r, Blend(base, WarningColour(pal), kShadeAmount)); });
  entry(QStringLiteral("FAULT"), [&](const QRect& r) { painter.fillRect(r, Blend(base, ErrorColour(pal), kShadeAmount)); });
  entry(QStringLiteral("No reply"), [&](const QRect& r) { painter.fillRect(r, Blend(base, pal.color(QPalette::Mid), kShadeAmount)); });
}

void HistoryChart::PaintReadOut(QPainter& painter, int column) {
  const QRect plot = PlotRect();
  const auto& v = columns_;
  // The nearest column with samples, a few pixels either side.
  int found = -1;
  for (int d = 0; d <= kReadOutReach && found < 0; ++d) {
    for (const int c : {column - d, column + d}) {
      if (c >= 0 && c < static_cast<int>(v.columns) && v.filled[static_cast<std::size_t>(c)]) {
        found = c;
        break;
      }
    }
  }
  painter.setPen(QPen(WithAlpha(palette().color(QPalette::WindowText), 140), 1, Qt::DashLine));
  painter.drawLine(plot.left() + column, plot.top(), plot.left() + column, plot.bottom());

  const char separator = services_.separator();
  const long long fromMs = ViewFrom().time_since_epoch().count();
  const long long spanMs = (ViewTo() - ViewFrom()).count();
  const int c = found >= 0 ? found : column;
  const long long ms = fromMs + spanMs * c / std::max(1, plot.width());
  QStringList rows;
  rows << QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (found < 0) {
    rows << QStringLiteral("No sample");
  } else {
    const auto i = static_cast<std::size_t>(found);
    auto text = [&](Series s, double factor, int decimals, const char* unit) {
      const float l = v.low[Index(s)][i];
      const float h = v.high[Index(s)][i];
      if (std::isnan(l)) return QStringLiteral("-");
      QString low = FormatValue(l * factor, decimals, separator);
      const QString high = FormatValue(h * factor, decimals, separator);
      if (high != low) low += QStringLiteral(" to ") + high;
      return low + QLatin1Char(' ') + QString::fromUtf8(unit);
    };
    for (int cell = 1; cell <= 4; ++cell) {
      const auto s = static_cast<Series>(cell - 1);
      QString row = QStringLiteral("Cell #%1: ").arg(cell) + text(s, 1.0, 3, "V");
      if (v.marks[i] & (model::mark::kBalancingCell1 << (cell - 1))) row += QStringLiteral(", balancing");
      rows << row;
    }
    rows << QStringLiteral("Spread: ") + text(Series::Spread, 1000.0, 0, "mV");
    rows << QStringLiteral("Battery: ") + text(Series::Battery, 1.0, 2, "V");
    rows << QStringLiteral("Temperature: ") + text(Series::Temperature, 1.0, 0, "\u00B0C");
    if (v.marks[i] & model::mark::kWarning) rows << QStringLiteral("WARNING");
    if (v.marks[i] & model::mark::kFault) rows << QStringLiteral("FAULT");
  }
  const QFontMetrics metrics(font());
  int width = 0;
  for (const QString& row : rows) width = std::max(width, metrics.horizontalAdvance(row));
  QRect box(0, plot.top() + 4, width + 12, static_cast<int>(rows.size()) * metrics.height() + 8);
  const int x = plot.left() + column;
  box.moveLeft(x + 12 + box.width() <= plot.right() ? x + 12 : x - 12 - box.width());
  painter.fillRect(box, WithAlpha(palette().color(QPalette::ToolTipBase), 235));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::ToolTipText));
  int y = box.top() + 4;
  for (const QString& row : rows) {
    painter.drawText(QRect(box.left() + 6, y, width + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, row);
    y += metrics.height();
  }
}

}  // namespace ui
