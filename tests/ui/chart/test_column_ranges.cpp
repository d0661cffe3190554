// The chart's ranges in view, kept per block of columns: after every kind of
// change (all columns anew, a few columns, the view moving on by columns,
// empty and infinite values) they equal the ranges taken over all columns.

#include "ui/chart/column_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using model::Series;

constexpr std::size_t kColumns = 150;  // blocks of 32: the last one partly filled

void Fill(model::ColumnView& view, std::size_t c, float low, float high) {
  for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
    view.low[s][c] = low + static_cast<float>(s);
    view.high[s][c] = high + static_cast<float>(s);
  }
}

std::pair<double, double> AllColumns(const model::ColumnView& view, Series series) {
  double low = NAN;
  double high = NAN;
  const auto s = static_cast<std::size_t>(series);
  for (std::size_t c = 0; c < view.columns; ++c) {
    if (std::isfinite(view.low[s][c])) low = std::isnan(low) ? view.low[s][c] : std::min<double>(low, view.low[s][c]);
    if (std::isfinite(view.high[s][c])) {
      high = std::isnan(high) ? view.high[s][c] : std::max<double>(high, view.high[s][c]);
    }
  }
  return {low, high};
}

TEST(ColumnRanges, EqualTheRangesOverAllColumnsAfterEveryChange) {
  model::ColumnView view;
  view.columns = kColumns;
  for (auto& series : view.low) series.assign(kColumns, NAN);
  for (auto& series : view.high) series.assign(kColumns, NAN);
  for (std::size_t c = 10; c < kColumns; ++c) {
    Fill(view, c, 3.5f + 0.001f * static_cast<float>(c % 17), 3.6f + 0.001f * static_cast<float>(c % 23));
  }
  Fill(view, 40, 2.0f, 4.5f);  // the extremes, in the second block
  view.high[3][41] = std::numeric_limits<float>::infinity();
  view.low[2][42] = -std::numeric_limits<float>::infinity();

  ui::ColumnRanges ranges;
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
      const Series series = static_cast<Series>(s);
      const auto [low, high] = ranges.Range(std::span(&series, 1));
      const auto [wantLow, wantHigh] = AllColumns(view, series);
      EXPECT_EQ(std::isnan(wantLow), std::isnan(low)) << "series " << s;
      if (std::isnan(wantLow)) continue;
      EXPECT_EQ(wantLow, low) << "series " << s;
      EXPECT_EQ(wantHigh, high) << "series " << s;
    }
  };
  ranges.Update(view, true, 0, {});
  check("afresh");

  // A new highest value in the last column only.
  view.high[0][kColumns - 1] = 5.0f;
  ranges.Update(view, false, 0, {{kColumns - 1, kColumns}});
  check("last column widened");

  // The view moves on by 35 columns: the extremes in columns 40 and 149 move
  // to 5 and 114; the columns shifted in are empty but for one.
  auto shift = [&](std::size_t by) {
    for (auto* side : {&view.low, &view.high}) {
      for (auto& series : *side) {
        std::move(series.begin() + static_cast<std::ptrdiff_t>(by), series.end(), series.begin());
        std::fill(series.end() - static_cast<std::ptrdiff_t>(by), series.end(), NAN);
      }
    }
  };
  shift(35);
  Fill(view, kColumns - 3, 3.55f, 3.58f);
  ranges.Update(view, false, 35, {{kColumns - 35, kColumns}});
  check("moved on by 35");

  // Moved on past the extremes of column 5 (it leaves the first, partial block).
  shift(6);
  ranges.Update(view, false, 6, {{kColumns - 6, kColumns}});
  check("extremes left the view");

  // Every column empty.
  for (auto& series : view.low) std::fill(series.begin(), series.end(), NAN);
  for (auto& series : view.high) std::fill(series.begin(), series.end(), NAN);
  ranges.Update(view, false, 0, {{0, kColumns}});
  const Series cell1 = Series::Cell1;
  EXPECT_TRUE(std::isnan(ranges.Range(std::span(&cell1, 1)).first));
}

}  // namespace
