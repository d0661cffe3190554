#pragma once
// What the history chart's panes show and where they lie: each pane's series,
// unit and title, the series' colours, the layout of a chart of a given size
// and the mapping of a pane's values to its pixel rows. The widget, the
// picture and the invalidation all work from these.

#include <array>
#include <vector>

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QSize>

#include "model/history/history.h"
#include "ui/chart/chart_scale.h"

namespace ui {

enum class ChartPane { Cells, Spread, Battery, Temperature };
inline constexpr int kChartPaneCount = 4;

inline constexpr int kChartStripHeight = 24;       // span buttons and legend
inline constexpr int kChartTickSpacing = 28;       // least room between value ticks
inline constexpr int kChartTimeTickSpacing = 110;  // least room between time labels
inline constexpr double kChartShadeAmount = 0.3;   // warning, fault and gap tints over the background
inline constexpr double kChartBandAmount = 0.5;    // the balancing band's tint of its cell's colour, plainly seen
inline constexpr double kChartBandHalfWidth = 5;   // pixels of the balancing band beyond the line

struct PaneLook {
  ChartPane pane;
  const char* title;
  std::vector<model::Series> series;
  double factor;        // from the history's unit to the pane's
  double minimumRange;  // in the pane's unit; the cells' and their spread's alike
  int readOutDecimals;
  const char* unit;
};

// The panes from top to bottom.
const std::array<PaneLook, kChartPaneCount>& PaneLooks();

QColor CellColour(int cell);  // cell 1 to 4
QColor SeriesColour(model::Series series, const QPalette& palette);
// The band along cell `cell`'s line while it is balanced, and its legend mark.
QColor BalancingColour(int cell, const QPalette& palette);
// The tint of a pause for a settings read or write, and its legend mark: a
// cyan that no series, band or shade uses.
QColor PauseColour(const QPalette& palette);

// Where the plot and its panes lie in a chart of `size`: the strip of span
// buttons and legend on top, the value labels left, the time labels below.
struct ChartLayout {
  explicit ChartLayout(QSize size);
  QRect PaneRect(ChartPane pane) const { return panes[static_cast<std::size_t>(pane)]; }
  // A pane with its value labels left of it (`lineHeight` reach above and
  // below), what a change of its scale redraws.
  QRect PaneWithLabels(ChartPane pane, int lineHeight) const;

  QRect whole;
  QRect plot;
  std::array<QRect, kChartPaneCount> panes;
};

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

// A pane's value ticks from the bottom up: the grid line's pixel row, and
// where its label stands left of the pane (PlaceValueLabels), unless it has
// none.
struct ValueTick {
  double value;
  int row;
  bool labelled;
  int labelTop;
};
std::vector<ValueTick> PaneValueTicks(const ValueScale& scale, const QRect& pane, double factor, int lineHeight);

}  // namespace ui
