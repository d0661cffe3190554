// The chart's value scales: around the data in view with a little room, the
// ends on a fifth of a tick step, so that data moving a little keeps the
// scale and the chart is not drawn afresh at every poll.

#include "ui/chart_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ScaleCase {
  const char* name;
  double low;
  double high;
  double minimumRange;
  int maxTicks;
};

class ChartScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(ChartScale, HoldsTheDataOnFifthsOfAStepAndKeepsStillForSmallMoves) {
  const ScaleCase& c = GetParam();
  const ui::ValueScale scale = ui::FitScale(c.low, c.high, c.minimumRange, c.maxTicks);
  EXPECT_LT(scale.low, c.low);
  EXPECT_GT(scale.high, c.high);
  // The data fills most of the pane: a spike reaches near its edge. Data of
  // less than the least range gets a little more.
  const double range = std::max(c.high - c.low, c.minimumRange);
  EXPECT_GE(range / (scale.high - scale.low), c.high - c.low < c.minimumRange ? 0.6 : 0.7);
  EXPECT_LE((scale.high - scale.low) / scale.step, c.maxTicks + 2);
  const double fifth = scale.step / 5;
  EXPECT_NEAR(0, std::remainder(scale.low, fifth), fifth * 1e-6);
  EXPECT_NEAR(0, std::remainder(scale.high, fifth), fifth * 1e-6);
  // The highest value creeping up by a two-thousandth of the range at a time
  // for 400 polls: the scale changes now and then, not at every poll.
  int changes = 0;
  ui::ValueScale previous = scale;
  for (int i = 1; i <= 400; ++i) {
    const ui::ValueScale next = ui::FitScale(c.low, c.high + range * 0.0005 * i, c.minimumRange, c.maxTicks);
    EXPECT_GT(next.high, c.high + range * 0.0005 * i);
    if (next.low != previous.low || next.high != previous.high || next.step != previous.step) ++changes;
    previous = next;
  }
  EXPECT_LE(changes, 20);
}

// Readings that wander by a millivolt or so, as an idle pack's do: the scale
// changes now and then (where they cross a quarter of the least range), not
// with every poll.
TEST(ChartScaleStill, ReadingsWanderingWithinTheLeastRange) {
  int changes = 0;
  ui::ValueScale previous = ui::FitScale(3.6101, 3.6113, 0.02, 6);
  for (int i = 1; i <= 400; ++i) {
    const double wander = 0.002 * std::sin(i * 0.05) + 0.00001 * i;
    const ui::ValueScale next = ui::FitScale(3.6101 + wander, 3.6113 + wander, 0.02, 6);
    EXPECT_LT(next.low, 3.6101 + wander);
    EXPECT_GT(next.high, 3.6113 + wander);
    if (next.low != previous.low || next.high != previous.high) ++changes;
    previous = next;
  }
  EXPECT_LE(changes, 10);
}

INSTANTIATE_TEST_SUITE_P(Panes, ChartScale,
                         testing::Values(ScaleCase{"Cells", 3.5213, 3.6788, 0.02, 6},
                                         ScaleCase{"SpreadInMillivolts", 3.0, 41.0, 5.0, 4},
                                         ScaleCase{"Battery", 13.917, 14.466, 0.05, 5},
                                         ScaleCase{"Temperature", 21.0, 27.0, 2.0, 4},
                                         ScaleCase{"BelowZero", -12.0, -3.0, 2.0, 4},
                                         ScaleCase{"FlatAtTheMinimumRange", 3.6, 3.6, 0.02, 6}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
