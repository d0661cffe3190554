// The chart's value scales: around the data in view with a little room, the
// ends on a fifth of a tick step, so that data moving a little keeps the
// scale and the chart is not drawn afresh at every poll.

#include "ui/chart/chart_scale.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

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

// The local time zone for the life of a test, from the TZ variable.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~LocalZone() {
    if (had_) {
      qputenv("TZ", saved_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  QByteArray saved_;
  bool had_;
};

// Every tick's label is the local clock at that moment (the date at
// midnight), in zones with odd offsets and across a change to summer time.
TEST(TimeTicks, LabelTheLocalClockAtEachTick) {
  const long long dstStartBerlin = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
  for (const char* zone : {"UTC0", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu"}) {
    const LocalZone local(zone);
    for (const long long spanMs : {10LL * 60'000, 3'600'000LL, 8 * 3'600'000LL, 24 * 3'600'000LL, 72 * 3'600'000LL}) {
      for (const long long from : {dstStartBerlin - spanMs / 2, dstStartBerlin - spanMs - 1, dstStartBerlin + 777}) {
        const auto ticks = ui::TimeTicks(from, from + spanMs, 1850, 110);
        ASSERT_GE(ticks.size(), 3U) << zone;
        const bool seconds = ticks[1].ms - ticks[0].ms < 60'000;
        for (const ui::TimeTick& tick : ticks) {
          const QDateTime at = QDateTime::fromMSecsSinceEpoch(tick.ms);
          const QString expected = at.time() == QTime(0, 0) ? QLocale().toString(at.date(), QStringLiteral("d MMM"))
                                   : at.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
          EXPECT_EQ(expected.toStdString(), tick.label.toStdString()) << zone << " span " << spanMs << " ms";
        }
      }
    }
  }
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
