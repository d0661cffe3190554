#pragma once
// The scales of the history chart: value axes that fit the data in view with
// round tick steps, and a wall-clock time axis with ticks on round local times.

#include <QString>

#include <cstddef>
#include <span>
#include <vector>

namespace ui {

// A value range and its ticks: every `step` from `first` up to `high`.
struct ValueScale {
  double low = 0;
  double high = 1;
  double first = 0;
  double step = 1;
  int decimals = 0;  // enough to tell neighbouring ticks apart

  bool operator==(const ValueScale&) const = default;
};

// A scale around [dataLow, dataHigh] (NaN when there is no data), never
// narrower than `minimumRange`, with a little room above and below, its ends
// on a fifth of a tick step, and about `maxTicks` ticks at most.
ValueScale FitScale(double dataLow, double dataHigh, double minimumRange, int maxTicks);

// Where a pane's value labels stand, one line high each: centred on its
// tick's pixel row, moved inside the pane where it would cross the pane's top
// or bottom row (by at most half a line, so it still spans its grid line),
// and left out where it would overlap a label kept before it. Kept inside
// their own pane, no label reaches a neighbouring pane's labels or the time
// labels below the plot. A tick outside the pane gets none, and a pane lower
// than a line none at all.
struct ValueLabelPlace {
  std::size_t tick;  // index into the rows given
  int top;           // the label's first pixel row
};
std::vector<ValueLabelPlace> PlaceValueLabels(std::span<const int> tickRows, int paneTop, int paneBottom,
                                              int lineHeight);

// A number with `decimals` digits after `separator`, no thousands separator.
QString FormatValue(double value, int decimals, char separator);

// A tick of the time axis: milliseconds since the epoch and its label.
struct TimeTick {
  long long ms = 0;
  QString label;
};

// Ticks over [fromMs, toMs) drawn over `widthPx` pixels, at least `minSpacingPx`
// apart, on round steps of local time (seconds, minutes, hours, days). Ticks at
// local midnight carry the date.
std::vector<TimeTick> TimeTicks(long long fromMs, long long toMs, int widthPx, int minSpacingPx);

}  // namespace ui
