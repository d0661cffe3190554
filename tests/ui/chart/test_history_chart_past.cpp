// The chart with the logged past before this run's polls: a time the
// program was not running and a session on another adapter are hatched,
// each its own way, and told apart from a gap without replies, which is
// shaded plain.

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "protocol/byte_fields.h"
#include "ui/chart/history_chart.h"

namespace {

using namespace std::chrono_literals;
using model::Hole;
using model::PollTime;
using protocol::TStatusBlock;

const model::WallTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

TStatusBlock Block() {
  TStatusBlock b;
  for (std::size_t k = 0; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.6f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 14.4f);
  b.bytes[TStatusBlock::kTemperature] = 25;
  return b;
}

// Ten minutes of polls, no reply for the next ten, polls for ten, not
// running for ten, another adapter for ten, polls for ten: one hour.
void Past(model::History& past) {
  const TStatusBlock block = Block();
  auto at = [](std::chrono::seconds s) { return PollTime::OnOneClock(kStart + s); };
  for (auto t = 0s; t < 600s; t += 1s) past.Append(at(t), block);
  for (auto t = 600s; t < 1200s; t += 1s) past.AppendGap(at(t));
  for (auto t = 1200s; t < 1800s; t += 1s) past.Append(at(t), block);
  past.AppendAbsence(at(1799s), at(2400s), Hole::NotRunning);
  past.AppendAbsence(at(2400s), at(3000s), Hole::OtherAdapter);
  past.AppendAbsence(at(3000s), at(3000s), Hole::NotRunning);
  for (auto t = 3000s; t < 3600s; t += 1s) past.Append(at(t), block);
}

struct BandCase {
  const char* name;
  std::chrono::minutes at;  // the middle of the band
  int colours;              // how many colours its pixels hold below the lines
  bool hatched;
};

class HistoryChartPast : public testing::TestWithParam<BandCase> {};

TEST_P(HistoryChartPast, EachHoleDrawnAsWhatItIs) {
  const BandCase& c = GetParam();
  model::WallTime now = kStart + 3600s;
  ui::HistoryChart chart({.separator = [] { return '.'; },
                          .now = [&now] { return PollTime::OnOneClock(now); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {}},
                         nullptr);
  chart.resize(1200, 600);
  const TStatusBlock block = Block();
  chart.Record(&block);  // this run's first poll
  model::History past;
  Past(past);
  ASSERT_TRUE(chart.TakeLoggedPast(past));
  chart.SetSpan(1h);
  QImage image(chart.size(), QImage::Format_ARGB32);
  chart.render(&image);

  const QRect plot = chart.PlotRect();
  const QRect pane = chart.PaneRect(ui::HistoryChart::Pane::Temperature);
  const auto span = chart.ViewTo() - chart.ViewFrom();
  const int x = plot.left() + static_cast<int>((kStart + c.at - chart.ViewFrom()) * plot.width() / span);
  // A square inside the band, away from the grid lines' rows: its colours.
  std::set<QRgb> colours;
  std::set<int> hatchColumns;
  for (int dx = -6; dx <= 6; ++dx) {
    for (int y = pane.top() + 3; y < pane.top() + 15; ++y) colours.insert(image.pixel(x + dx, y));
  }
  // Shaded or hatched, never the plain background of a pane.
  EXPECT_EQ(colours.count(chart.palette().color(QPalette::Base).rgb()), 0u);
  EXPECT_LE(static_cast<int>(colours.size()), c.colours + 1) << "grid lines may cross";
  EXPECT_GE(static_cast<int>(colours.size()), c.colours);
  // Hatched: in one pixel column, a line every six rows (a grid line may add one).
  if (c.hatched) {
    std::map<QRgb, int> counts;
    for (int y = pane.top() + 3; y < pane.top() + 15; ++y) ++counts[image.pixel(x, y)];
    int fewest = 12;
    for (const auto& [colour, count] : counts) fewest = std::min(fewest, count);
    EXPECT_GE(fewest, 1);
    EXPECT_LE(fewest, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, HistoryChartPast,
                         testing::Values(BandCase{"noReply", 15min, 1, false},
                                         BandCase{"notRunning", 35min, 2, true},
                                         BandCase{"anotherAdapter", 45min, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two hatchings differ, and neither is the gap's shade.
TEST(HistoryChartPast, NotRunningAndAnotherAdapterLookApart) {
  model::WallTime now = kStart + 3600s;
  ui::HistoryChart chart({.separator = [] { return '.'; },
                          .now = [&now] { return PollTime::OnOneClock(now); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {}},
                         nullptr);
  chart.resize(1200, 600);
  const TStatusBlock block = Block();
  chart.Record(&block);
  model::History past;
  Past(past);
  ASSERT_TRUE(chart.TakeLoggedPast(past));
  chart.SetSpan(1h);
  QImage image(chart.size(), QImage::Format_ARGB32);
  chart.render(&image);
  const QRect plot = chart.PlotRect();
  const QRect pane = chart.PaneRect(ui::HistoryChart::Pane::Temperature);
  const auto span = chart.ViewTo() - chart.ViewFrom();
  // Which way the lines run in the band at `at`: the next pixel of a line
  // one column on lies a row up (rising) or down (falling).
  auto direction = [&](std::chrono::minutes at) {
    const int x = plot.left() + static_cast<int>((kStart + at - chart.ViewFrom()) * plot.width() / span);
    const int y = pane.top() + 6;
    const QRgb background = image.pixel(x, y) == image.pixel(x + 1, y) ? image.pixel(x, y) : image.pixel(x + 2, y);
    for (int dx = 0; dx < 6; ++dx) {
      const QRgb line = image.pixel(x + dx, y);
      if (line == background) continue;
      if (image.pixel(x + dx + 1, y - 1) == line) return 1;
      if (image.pixel(x + dx + 1, y + 1) == line) return -1;
    }
    return 0;
  };
  EXPECT_EQ(direction(35min), 1);
  EXPECT_EQ(direction(45min), -1);
  EXPECT_EQ(direction(15min), 0);
}

// The span chosen before the logged past comes in, the past ending hours
// before this run's first poll and longer than the span, so that the view
// follows the newest sample rather than fitting the samples held: that poll
// moves the view on by a few hundred columns, and the columns it moves into,
// not running since the last logged poll, are hatched as they are when drawn
// afresh.
TEST(HistoryChartPast, NotRunningHatchedWhenThePollMovesTheViewOn) {
  const model::WallTime runStart = kStart + 5h;
  ui::HistoryChart chart({.separator = [] { return '.'; },
                          .now = [&runStart] { return PollTime::OnOneClock(runStart); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {}},
                         nullptr);
  chart.resize(1900, 692);
  chart.SetSpan(24h);
  const TStatusBlock block = Block();
  auto at = [](model::WallTime t) { return PollTime::OnOneClock(t); };
  model::History past;
  for (std::chrono::seconds t = -23h; t < 2h; t += 5s) past.Append(at(kStart + t), block);
  const model::WallTime lastLogged = kStart + 2h - 5s;
  past.AppendAbsence(at(lastLogged), at(runStart), Hole::NotRunning);
  ASSERT_TRUE(chart.TakeLoggedPast(past));
  QImage image(chart.size(), QImage::Format_ARGB32);
  chart.render(&image);
  const model::WallTime fromBefore = chart.ViewFrom();

  chart.Record(&block);  // this run's first poll
  const auto columnMs = (chart.ViewTo() - chart.ViewFrom()) / chart.PlotRect().width();
  ASSERT_GT((chart.ViewFrom() - fromBefore) / columnMs, 200) << "the view moves on by whole columns";
  chart.render(&image);

  const QRect plot = chart.PlotRect();
  const QRect pane = chart.PaneRect(ui::HistoryChart::Pane::Temperature);
  auto columnAt = [&](model::WallTime t) {
    return plot.left() + static_cast<int>((t - chart.ViewFrom()) / columnMs);
  };
  // Every pixel column of the band, away from its ends: a line every six
  // rows over the background (a grid line may add a colour). A time tick's
  // grid line, a column wide, runs through it from top to bottom.
  auto hatched = [&](int x) {
    std::map<QRgb, int> counts;
    for (int y = pane.top() + 3; y < pane.top() + 15; ++y) ++counts[image.pixel(x, y)];
    int fewest = 12;
    for (const auto& [colour, count] : counts) fewest = std::min(fewest, count);
    return counts.size() >= 2 && counts.size() <= 3 && fewest <= 3;
  };
  const int first = columnAt(lastLogged + 10min);
  const int last = columnAt(runStart - 10min);
  ASSERT_GT(last - first, 100);
  for (int x = first; x < last; ++x) {
    EXPECT_TRUE(hatched(x) || (hatched(x - 1) && hatched(x + 1))) << "column " << x - plot.left();
  }
}

}  // namespace
