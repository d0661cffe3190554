/*
 * Divides the chart's area into stacked panes with room for labels, and settles their colours and
 * where their value ticks go. A scale and its ticks are in the unit the pane shows, while the
 * series hold the value before `factor`: the spread's 1000 turns volts into millivolts. A layout
 * is worked out once from the size given, so a resized chart needs a new one.
 */
#include "ui/chart/chart_panes.h"

#include <algorithm>
#include <cmath>

#include "ui/feedback_colours.h"

namespace ui {
namespace {

using model::Series;

constexpr int kAxisWidth = 64;  // value labels left of the panes
constexpr int kTimeAxisHeight = 18;
constexpr int kPaneGap = 6;
constexpr std::array<int, kChartPaneCount> kPaneWeights = {3, 2, 2, 2};

}  // namespace

const std::array<PaneLook, kChartPaneCount>& PaneLooks() {
  static const std::array<PaneLook, kChartPaneCount> looks = {{
      {ChartPane::Cells, "Cell voltages, V", {Series::Cell1, Series::Cell2, Series::Cell3, Series::Cell4}, 1.0, 0.02,
       3, "V"},
      {ChartPane::Spread, "Cell spread (highest - lowest), mV", {Series::Spread}, 1000.0, 20.0, 0, "mV"},
      {ChartPane::Battery, "Battery voltage, V", {Series::Battery}, 1.0, 0.05, 2, "V"},
      {ChartPane::Temperature, "Temperature, \u00B0C", {Series::Temperature}, 1.0, 2.0, 0, "\u00B0C"},
  }};
  return looks;
}

QColor CellColour(int cell) {
  static const std::array<QColor, 4> kColours = {QColor(0x1F, 0x77, 0xB4), QColor(0xE6, 0x7E, 0x0E),
                                                 QColor(0x2C, 0xA0, 0x2C), QColor(0x94, 0x67, 0xBD)};
  // Clamped so that the index stays inside the table: cell 0 gets the first colour, cell 7 the
  // fourth.
  return kColours[static_cast<std::size_t>(std::clamp(cell, 1, 4) - 1)];
}

QColor SeriesColour(Series series, const QPalette& palette) {
  switch (series) {
    case Series::Cell1: return CellColour(1);
    case Series::Cell2: return CellColour(2);
    case Series::Cell3: return CellColour(3);
    case Series::Cell4: return CellColour(4);
    case Series::Temperature: return QColor(0x8C, 0x56, 0x4B);
    // Battery and spread take the palette's text colour, so they follow a light or dark palette;
    // the other series have fixed colours.
    default: return palette.color(QPalette::WindowText);
  }
}

QColor PauseColour(const QPalette& palette) {
  return Blend(palette.color(QPalette::Base), QColor(0x17, 0xBE, 0xCF), kChartShadeAmount);
}

QColor BalancingColour(int cell, const QPalette& palette) {
  return Blend(palette.color(QPalette::Base), CellColour(cell), kChartBandAmount);
}

// A width of 800 leaves the plot 728 columns, from 64 to 791, with 8 free on the right.
ChartLayout::ChartLayout(QSize size)
    : whole(QPoint(0, 0), size),
      plot(kAxisWidth, kChartStripHeight + 2, size.width() - kAxisWidth - 8,
           size.height() - kChartStripHeight - 2 - kTimeAxisHeight) {
  int total = 0;
  for (const int w : kPaneWeights) total += w;
  const int usable = plot.height() - kPaneGap * (kChartPaneCount - 1);
  int top = plot.top();
  for (std::size_t i = 0; i < panes.size(); ++i) {
    // Each pane gets its share of the weights' sum, rounded down: 455 usable rows give 151, 101,
    // 101 and 101, and the one left over stays empty below the last pane.
    const int h = usable * kPaneWeights[i] / total;
    panes[i] = QRect(plot.left(), top, plot.width(), h);
    top += h + kPaneGap;
  }
}

QRect ChartLayout::PaneWithLabels(ChartPane pane, int lineHeight) const {
  const QRect r = PaneRect(pane);
  // A line height is added above and below for labels that reach past the pane's edge: rows 100 to
  // 249 with a line height of 14 become 86 to 263, cut off at the chart's edges.
  return QRect(0, r.top() - lineHeight, r.right() + 1, r.height() + 2 * lineHeight).intersected(whole);
}

std::vector<ValueTick> PaneValueTicks(const ValueScale& scale, const QRect& pane, double factor, int lineHeight) {
  const YMap y(scale.low, scale.high, pane, factor);
  std::vector<ValueTick> ticks;
  std::vector<int> rows;
  // The step has to be greater than zero, or this would not end.
  for (double value = scale.first; value <= scale.high; value += scale.step) {
    // YMap takes the series' own unit, so the factor is divided out again: a tick at 20 mV is
    // looked up as 0.02 V.
    const int row = static_cast<int>(std::lround(y(static_cast<float>(value / factor))));
    ticks.push_back({value, row, false, 0});
    rows.push_back(row);
  }
  // `rows` and `ticks` are filled side by side, so a place's tick index fits both. Ticks given no
  // place stay unlabelled.
  for (const ValueLabelPlace& place : PlaceValueLabels(rows, pane.top(), pane.bottom(), lineHeight)) {
    ticks[place.tick].labelled = true;
    ticks[place.tick].labelTop = place.top;
  }
  return ticks;
}

}  // namespace ui
