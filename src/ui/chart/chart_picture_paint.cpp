// The chart picture's painting: per pane its shading, scale, balancing bands
// and one min/max line per column and series, drawn pixel by pixel into the
// plot's image; the image put on screen, then the text, frames, time axis and
// legend on top with the painter.

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/chart/chart_picture.h"
#include "ui/chart/chart_scale.h"
#include "ui/chart/opaque_copy.h"
#include "ui/feedback_colours.h"

namespace ui {
namespace {

using model::Series;

std::size_t Index(Series s) { return static_cast<std::size_t>(s); }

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
      const int top = static_cast<int>(std::floor(y(high[c]) - kChartBandHalfWidth));
      columns.emplace_back(static_cast<int>(x), top, 1,
                           static_cast<int>(std::floor(y(low[c]) + kChartBandHalfWidth)) - top + 1);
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

  // Lines of single pixels across `area`, one in every kHatchStep columns of
  // each row, rising to the right (`rising`) or falling. `phase` is the view's
  // first column counted from the epoch, so the lines stay put as it moves on.
  static constexpr int kHatchStep = 6;
  void Hatch(const QRect& area, const QRect& clip, QRgb colour, long long phase, bool rising) {
    const QRect r = area.intersected(clip).translated(-origin_).intersected(bounds_);
    if (r.isEmpty()) return;
    ring_.Pieces(r.left(), r.width(), [&](int at, int column, int count) {
      uchar* row = bits_ + static_cast<qsizetype>(r.top()) * bytesPerLine_;
      for (int y = r.top(); y <= r.bottom(); ++y, row += bytesPerLine_) {
        auto* pixels = reinterpret_cast<QRgb*>(row) + at;
        for (int k = 0; k < count; ++k) {
          const long long x = phase + column + k;
          if (((rising ? x + y : x - y) % kHatchStep + kHatchStep) % kHatchStep == 0) pixels[k] = colour;
        }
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


// The time axis of the plot: where a time's tick lies.
struct TimeAxis {
  QRect plot;
  long long fromMs;
  long long toMs;
  int X(long long ms) const {
    return plot.left() + static_cast<int>((ms - fromMs) * plot.width() / std::max(1LL, toMs - fromMs));
  }
};

// Opaque colours blended over the pane's background, so that every pixel
// of the plot is a plain store.
struct PlotColours {
  explicit PlotColours(const QPalette& pal)
      : base(pal.color(QPalette::Base)),
        window(pal.color(QPalette::Window).rgb()),
        warning(Blend(base, WarningColour(pal), kChartShadeAmount).rgb()),
        fault(Blend(base, ErrorColour(pal), kChartShadeAmount).rgb()),
        gap(Blend(base, pal.color(QPalette::Mid), kChartShadeAmount).rgb()),
        absent(Blend(base, pal.color(QPalette::Window), 0.5).rgb()),
        pause(PauseColour(pal).rgb()),
        hatch(Blend(base, pal.color(QPalette::Mid), 0.6).rgb()),
        grid(Blend(base, pal.color(QPalette::Mid), 0.45).rgb()) {}
  QColor base;
  QRgb window;
  QRgb warning;
  QRgb fault;
  QRgb gap;
  QRgb absent;  // no poll at all: the program not running, or on another adapter
  QRgb pause;   // no poll while the settings were read or written
  QRgb hatch;
  QRgb grid;
};

// What the painter draws over the plot's image: the lines between columns
// with samples far apart, and the labels.
struct Overlay {
  struct Joins {
    QColor colour;
    QRect clip;
    std::vector<QLineF> lines;
  };
  struct Label {
    QRect rect;
    int flags;
    QString text;
  };
  std::vector<Joins> joins;
  std::vector<Label> labels;
};

// Draws the parts `clips` of the plot into its image, pane by pane. Every
// fill lands in the parts to draw only: those of the whole plot, or of the
// pane at hand. The rectangles and lines are made for the columns drawn into
// the image and those put on screen.
class PlotDrawing {
 public:
  PlotDrawing(QImage& image, const QRect& plot, PlotRing ring, const QRegion& exposed, const std::vector<QRect>& clips,
              std::size_t columns)
      : canvas_(image, plot.topLeft(), ring),
        plot_(plot),
        n_(static_cast<int>(columns)),
        exposed_(exposed),
        clips_(clips),
        drawn_(&clips),
        drawColumn_(static_cast<std::size_t>(std::max(n_, 0)), 0) {
    columnRects_.reserve(columns);
  }

  // Columns without a poll at all, hatched apart from a gap without replies:
  // lines rising for "not running", falling for another adapter. A pause for
  // the settings is a plain tint of its own: it lasts seconds, too few
  // columns for a hatch to show at most spans.
  void HatchAbsences(const QRect& rect, const ColumnRuns& runs, const model::ColumnView& v, const TimeAxis& axis,
                     const PlotColours& colours) {
    const long long columnMs = std::max(1LL, (axis.toMs - axis.fromMs) / std::max(1, n_));
    const long long phase = axis.fromMs / columnMs;
    for (const auto& [runFirst, runLast] : runs) {
      std::size_t c = runFirst;
      while (c < runLast) {
        const model::Hole kind = v.filled[c] ? model::Hole::None : v.absent[c];
        if (kind == model::Hole::None) {
          ++c;
          continue;
        }
        const std::size_t first = c;
        while (c < runLast && !v.filled[c] && v.absent[c] == kind) ++c;
        const QRect band(rect.left() + static_cast<int>(first), rect.top(), static_cast<int>(c - first),
                         rect.height());
        if (kind == model::Hole::SettingsRead || kind == model::Hole::SettingsWrite) {
          Fill(band, rect, colours.pause);
          continue;
        }
        Fill(band, rect, colours.absent);
        for (const QRect& clip : *drawn_) {
          canvas_.Hatch(band, rect.intersected(clip), colours.hatch, phase, kind == model::Hole::NotRunning);
        }
      }
    }
  }

  // Between the panes, the window's colour.
  void FillBetweenPanes(const ChartLayout& layout, QRgb window) {
    int paneGapTop = plot_.top();
    for (const PaneLook& look : PaneLooks()) {
      const QRect pane = layout.PaneRect(look.pane);
      Fill(QRect(plot_.left(), paneGapTop, plot_.width(), pane.top() - paneGapTop), plot_, window);
      paneGapTop = pane.bottom() + 1;
    }
    Fill(QRect(plot_.left(), paneGapTop, plot_.width(), plot_.bottom() + 1 - paneGapTop), plot_, window);
  }

  struct PaneText {
    int lineHeight;
    char separator;
    int titleWidth;
  };
  void DrawPane(const PaneLook& look, const QRect& rect, const model::ColumnView& v, const ValueScale& scale,
                const std::vector<TimeTick>& ticks, const TimeAxis& axis, const PlotColours& colours,
                const QPalette& pal, const PaneText& text, Overlay& overlay) {
    // What of this pane is drawn into the image, and the columns whose
    // rectangles and lines are made: those and those put on screen.
    paneClips_.clear();
    for (const QRect& clip : clips_) {
      if (const QRect part = clip.intersected(rect); !part.isEmpty()) paneClips_.push_back(part);
    }
    drawn_ = &paneClips_;
    std::fill(drawColumn_.begin(), drawColumn_.end(), 0);
    for (const QRect& columns : paneClips_) {
      std::fill(drawColumn_.begin() + std::clamp(columns.left() - plot_.left(), 0, n_),
                drawColumn_.begin() + std::clamp(columns.right() + 1 - plot_.left(), 0, n_), 1);
    }
    const ColumnRuns runs = RunsOf(rect);
    Fill(rect, rect, colours.base.rgb());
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
          Fill(QRect(rect.left() + static_cast<int>(first), rect.top(), static_cast<int>(c - first), rect.height()),
               rect, colour);
        }
      }
    };
    shade(colours.gap, [&v](std::size_t c) { return v.gap[c] && !v.filled[c]; });
    HatchAbsences(rect, runs, v, axis, colours);
    shade(colours.warning, [&v](std::size_t c) {
      return (v.marks[c] & (model::mark::kWarning | model::mark::kFault)) == model::mark::kWarning;
    });
    shade(colours.fault, [&v](std::size_t c) { return (v.marks[c] & model::mark::kFault) != 0; });

    const YMap y(scale.low, scale.high, rect, look.factor);
    for (const TimeTick& tick : ticks) Fill(QRect(axis.X(tick.ms), rect.top(), 1, rect.height()), rect, colours.grid);
    for (const ValueTick& tick : PaneValueTicks(scale, rect, look.factor, text.lineHeight)) {
      Fill(QRect(rect.left(), tick.row, rect.width(), 1), rect, colours.grid);
      // Put into words only where it is to be drawn.
      const QRect label(0, tick.labelTop, rect.left() - 4, text.lineHeight);
      if (tick.labelled && exposed_.intersects(label)) {
        overlay.labels.push_back(
            {label, Qt::AlignRight | Qt::AlignVCenter, FormatValue(tick.value, scale.decimals, text.separator)});
      }
    }

    if (look.pane == ChartPane::Cells) {
      for (int cell = 1; cell <= 4; ++cell) {
        columnRects_.clear();
        const auto bit = static_cast<std::uint8_t>(model::mark::kBalancingCell1 << (cell - 1));
        AppendBand(v, look.series[static_cast<std::size_t>(cell - 1)], y, bit, runs, columnRects_);
        FillColumns(rect, BalancingColour(cell, pal).rgb());
      }
    }
    for (const Series s : look.series) {
      Overlay::Joins join{SeriesColour(s, pal), rect, {}};
      columnRects_.clear();
      AppendSegments(v, s, y, runs, columnRects_, join.lines);
      FillColumns(rect, join.colour.rgb());
      if (!join.lines.empty()) overlay.joins.push_back(std::move(join));
    }

    // As wide as the title, so that a repaint of a few columns far from it skips it.
    overlay.labels.push_back({QRect(rect.left() + 6, rect.top() + 2, std::min(rect.width() - 12, text.titleWidth + 2),
                                    std::min(rect.height() - 4, text.lineHeight)),
                              Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(look.title)});
  }

 private:
  // The columns whose rectangles and lines are made within `area`: those
  // drawn into the image and those put on screen.
  ColumnRuns RunsOf(const QRect& area) const {
    ColumnRuns runs;
    QRegion wanted = exposed_.intersected(area);
    for (const QRect& clip : *drawn_) wanted += clip;
    std::vector<std::pair<int, int>> spans;
    for (const QRect& r : wanted) spans.emplace_back(r.left() - plot_.left(), r.right() + 1 - plot_.left());
    std::sort(spans.begin(), spans.end());
    for (const auto& [first, last] : spans) {
      const auto a = static_cast<std::size_t>(std::clamp(first, 0, n_));
      const auto b = static_cast<std::size_t>(std::clamp(last, 0, n_));
      if (!runs.empty() && a <= runs.back().second) {
        runs.back().second = std::max(runs.back().second, b);
      } else if (a < b) {
        runs.emplace_back(a, b);
      }
    }
    return runs;
  }

  void Fill(const QRect& area, const QRect& clip, QRgb colour) {
    for (const QRect& part : *drawn_) {
      if (!area.intersects(part)) continue;
      canvas_.Fill(area, clip.intersected(part), colour);
    }
  }

  // The one-pixel columns of columnRects_, each only where it is to be drawn.
  void FillColumns(const QRect& clip, QRgb colour) {
    for (const QRect& r : columnRects_) {
      const int c = r.left() - plot_.left();
      if (c < 0 || c >= n_ || drawColumn_[static_cast<std::size_t>(c)] == 0) continue;
      canvas_.FillColumn(r.left(), std::max(r.top(), clip.top()), std::min(r.bottom(), clip.bottom()), colour);
    }
  }

  PixelCanvas canvas_;
  QRect plot_;
  int n_;
  const QRegion& exposed_;
  const std::vector<QRect>& clips_;
  const std::vector<QRect>* drawn_;
  std::vector<QRect> paneClips_;
  std::vector<std::uint8_t> drawColumn_;
  std::vector<QRect> columnRects_;
};

}  // namespace

void ChartPicture::UpdateTimeTicks(long long fromMs, long long toMs, int plotWidth) {
  // The ticks of three spans from the view's start on are worked out at once:
  // a view that moves on at every poll or two takes its ticks from those.
  const long long span = toMs - fromMs;
  if (ticksFor_[2] != plotWidth || ticksFor_[1] - ticksFor_[0] != 3 * span || fromMs < ticksFor_[0] ||
      toMs > ticksFor_[1]) {
    ticksAhead_ = TimeTicks(fromMs, fromMs + 3 * span, 3 * plotWidth, kChartTimeTickSpacing);
    ticksFor_ = {fromMs, fromMs + 3 * span, plotWidth};
  }
  timeTicks_.clear();
  for (const TimeTick& tick : ticksAhead_) {
    if (tick.ms >= fromMs && tick.ms < toMs) timeTicks_.push_back(tick);
  }
}

void ChartPicture::PaintPanes(QPainter& painter, const QRegion& exposed, const Frame& frame, const ChartLayout& layout,
                              QRegion& later) {
  const QPalette& pal = frame.palette;
  const QRect plot = layout.plot;
  const long long fromMs = frame.from.time_since_epoch().count();
  const long long toMs = fromMs + frame.columnMs * std::max(1, plot.width());
  UpdateTimeTicks(fromMs, toMs, plot.width());
  const TimeAxis axis{plot, fromMs, toMs};
  const PlotColours colours(pal);
  const int lineHeight = QFontMetrics(frame.font).height();

  // Each pane's scale fits the data in view.
  PlotToDraw next{.layout = layout,
                  .lineHeight = lineHeight,
                  .columns = columns_.columns,
                  .columnsAfresh = columnsAfresh_,
                  .shift = shift_,
                  .changed = changedColumns_,
                  .paletteKey = pal.cacheKey(),
                  .scales = {},
                  .tickColumns = {},
                  .exposed = exposed};
  for (const PaneLook& look : PaneLooks()) {
    const QRect rect = layout.PaneRect(look.pane);
    const auto [low, high] = ranges_.Range(look.series);
    scaleRanges_[static_cast<std::size_t>(look.pane)] = {low, high};
    next.scales[static_cast<std::size_t>(look.pane)] = FitScale(low * look.factor, high * look.factor,
                                                                look.minimumRange,
                                                                std::max(2, rect.height() / kChartTickSpacing));
  }
  for (const TimeTick& tick : timeTicks_) next.tickColumns.push_back(axis.X(tick.ms) - plot.left());
  const PlotRedraw redraw = RedrawnAtRepaint(drawn_, next);
  later += redraw.later;
  if (redraw.all) {
    if (plotImage_.size() != plot.size()) plotImage_ = QImage(plot.size(), QImage::Format_RGB32);
    ringFirst_ = 0;
  } else {
    // The columns that left the view on the left hold those it moved into.
    ringFirst_ = (ringFirst_ + static_cast<int>(shift_)) % plot.width();
  }
  drawn_ = {.valid = true,
            .imageSize = plotImage_.size(),
            .paletteKey = next.paletteKey,
            .scales = next.scales,
            .tickColumns = std::move(next.tickColumns)};

  // The plot is drawn pixel by pixel into an image and put on screen in one
  // copy: thousands of one-pixel columns cost far less that way than as
  // painter calls. Text goes on top with the painter.
  const PlotRing ring{plot.width(), ringFirst_};
  PlotDrawing drawing(plotImage_, plot, ring, exposed, redraw.clips, columns_.columns);
  drawing.FillBetweenPanes(layout, colours.window);
  Overlay overlay;
  for (const PaneLook& look : PaneLooks()) {
    const QRect rect = layout.PaneRect(look.pane);
    if (rect.height() <= 4) continue;
    const int titleWidth = static_cast<int>(std::ceil(texts_.Width(QString::fromUtf8(look.title), frame.font)));
    drawing.DrawPane(look, rect, columns_, drawn_.scales[static_cast<std::size_t>(look.pane)], timeTicks_, axis,
                     colours, pal, {lineHeight, frame.separator, titleWidth}, overlay);
  }

  for (const QRect& shown : exposed.intersected(plot)) {
    ring.Pieces(shown.left() - plot.left(), shown.width(), [&](int at, int column, int count) {
      CopyOpaque(painter, QRect(plot.left() + column, shown.top(), count, shown.height()), plotImage_,
                 QPoint(at, shown.top() - plot.top()));
    });
  }
  // Lines between columns with samples far apart (a view of minutes).
  for (const Overlay::Joins& join : overlay.joins) {
    painter.save();
    painter.setClipRect(join.clip);
    painter.setPen(QPen(join.colour, 1, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(join.lines.data(), static_cast<int>(join.lines.size()));
    painter.restore();
  }
  painter.setPen(pal.color(QPalette::WindowText));
  for (const Overlay::Label& label : overlay.labels) {
    if (exposed.intersects(label.rect)) texts_.Draw(painter, label.rect, label.flags, label.text);
  }
  // Each pane's frame, as four lines of a pixel: filled, not stroked.
  const QColor frameColour = pal.color(QPalette::Mid);
  for (const QRect& r : layout.panes) {
    for (const QRect& edge : {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                              QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())}) {
      if (exposed.intersects(edge)) painter.fillRect(edge, frameColour);
    }
  }

  painter.setPen(pal.color(QPalette::WindowText));
  for (const TimeTick& tick : timeTicks_) {
    const QRect label(axis.X(tick.ms) - kChartTimeTickSpacing / 2, plot.bottom() + 2, kChartTimeTickSpacing,
                      lineHeight);
    if (exposed.intersects(label)) texts_.Draw(painter, label, Qt::AlignHCenter | Qt::AlignTop, tick.label);
  }
}

}  // namespace ui
