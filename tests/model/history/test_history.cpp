// The history of polls: min/max per column keeps every extreme, gaps stay
// gaps, a month on the manual clock keeps its bounds, and the CSV reads back.

#include "model/history/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/history/history_csv.h"
#include "model/status/status_record.h"
#include "platform/clock.h"
#include "protocol/byte_fields.h"

namespace {

using model::ColumnView;
using model::History;
using model::Series;
using model::WallTime;
using protocol::TStatusBlock;
using namespace std::chrono_literals;

constexpr auto kPoll = 800ms;
const WallTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

std::size_t Index(Series s) { return static_cast<std::size_t>(s); }

// A block whose every series has a value of its own; cell k is `cell` + k mV.
TStatusBlock Block(float cell, std::int8_t celsius = 25, std::uint8_t flags = 0, std::uint8_t balancer = 0) {
  TStatusBlock b;
  for (std::size_t k = 0; k < 4; ++k) {
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, cell + 0.001f * static_cast<float>(k));
    protocol::WriteU16(b.bytes, TStatusBlock::kCell1Raw + 2 * k, static_cast<std::uint16_t>(800 + k));
  }
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 4 * cell + 0.006f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, cell + 0.003f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, cell);
  b.bytes[TStatusBlock::kTemperature] = static_cast<std::uint8_t>(celsius);
  protocol::WriteU16(b.bytes, TStatusBlock::kTemperatureRaw, 612);
  b.bytes[TStatusBlock::kHighestCell] = 4;
  b.bytes[TStatusBlock::kLowestCell] = 1;
  b.bytes[TStatusBlock::kBalancer1Cell] = balancer;
  protocol::WriteU16(b.bytes, TStatusBlock::kBalancingDuration, 300);
  b.bytes[TStatusBlock::kStateFlags] = flags;
  return b;
}

// A slow wave, so that no two neighbouring samples are alike.
float Wave(std::size_t i) { return 3.6f + 0.05f * std::sin(static_cast<float>(i) * 0.01f); }

struct Extreme {
  std::size_t at;  // sample index
  float cell1;     // the value cell 1 jumps to there for one sample
};

struct ExtremesCase {
  const char* name;
  std::size_t samples;
  std::vector<Extreme> extremes;
};

class HistoryExtremes : public testing::TestWithParam<ExtremesCase> {};

// Every spike and dip shows in the column its sample falls into, at every
// width and span that contains it; no column reaches past its own samples.
TEST_P(HistoryExtremes, EveryExtremeKeptPerColumn) {
  const ExtremesCase& c = GetParam();
  History history;
  std::vector<float> cell1(c.samples);
  for (std::size_t i = 0; i < c.samples; ++i) cell1[i] = Wave(i);
  for (const Extreme& e : c.extremes) cell1[e.at] = e.cell1;
  for (std::size_t i = 0; i < c.samples; ++i) history.Append(kStart + i * kPoll, Block(cell1[i]));

  const WallTime end = kStart + c.samples * kPoll;
  for (const std::size_t width : {7U, 300U, 1920U}) {
    for (const auto span : {std::chrono::milliseconds{end - kStart}, std::chrono::milliseconds{10min}}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", span " << span.count() << " ms");
      const WallTime from = end - span;
      ColumnView view;
      history.Decimate(from, end, width, view);
      // The expected extremes per column, from the samples themselves.
      std::vector<float> low(width, NAN), high(width, NAN);
      for (std::size_t i = 0; i < c.samples; ++i) {
        const WallTime t = kStart + i * kPoll;
        if (t < from) continue;
        const auto col = static_cast<std::size_t>((t - from).count() * static_cast<long long>(width) / span.count());
        low[col] = std::isnan(low[col]) ? cell1[i] : std::min(low[col], cell1[i]);
        high[col] = std::isnan(high[col]) ? cell1[i] : std::max(high[col], cell1[i]);
      }
      for (std::size_t col = 0; col < width; ++col) {
        ASSERT_EQ(std::isnan(low[col]), std::isnan(view.low[Index(Series::Cell1)][col])) << "column " << col;
        if (std::isnan(low[col])) continue;
        EXPECT_EQ(low[col], view.low[Index(Series::Cell1)][col]) << "column " << col;
        EXPECT_EQ(high[col], view.high[Index(Series::Cell1)][col]) << "column " << col;
      }
      for (const Extreme& e : c.extremes) {
        const WallTime t = kStart + e.at * kPoll;
        if (t < from) continue;
        const auto col = static_cast<std::size_t>((t - from).count() * static_cast<long long>(width) / span.count());
        const float shown = e.cell1 > 3.6f ? view.high[Index(Series::Cell1)][col] : view.low[Index(Series::Cell1)][col];
        EXPECT_EQ(e.cell1, shown) << "extreme at sample " << e.at;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spikes, HistoryExtremes,
                         testing::Values(
                             ExtremesCase{"SpikeAtStart", 5000, {{0, 4.3f}}},
                             ExtremesCase{"DipAtEnd", 5000, {{4999, 2.5f}}},
                             ExtremesCase{"SpikeAndDipSideBySide", 5000, {{2500, 4.4f}, {2501, 2.4f}}},
                             ExtremesCase{"ManyAcrossAChunk", 3000, {{1023, 4.2f}, {1024, 2.9f}, {2047, 4.1f}}},
                             ExtremesCase{"DayLongWithLateSpike", 108000, {{10, 2.0f}, {107990, 4.5f}}}),
                         [](const auto& info) { return info.param.name; });

// A poll without a block breaks the line, however wide the columns; gaps in
// a row are one run.
TEST(History, GapsStayGaps) {
  History history;
  WallTime t = kStart;
  for (int i = 0; i < 100; ++i, t += kPoll) history.Append(t, Block(3.6f));
  const WallTime gapAt = t;
  for (int i = 0; i < 10; ++i, t += kPoll) history.AppendGap(t);
  const WallTime backAt = t;
  for (int i = 0; i < 100; ++i, t += kPoll) history.Append(t, Block(3.7f));

  // One column per poll: the gap's columns are empty and the first block
  // after them is not joined to the ones before.
  ColumnView fine;
  history.Decimate(kStart, t, 210, fine);
  const auto gapColumn = static_cast<std::size_t>((gapAt - kStart) / kPoll);
  const auto backColumn = static_cast<std::size_t>((backAt - kStart) / kPoll);
  EXPECT_EQ(1, fine.gap[gapColumn]);
  for (std::size_t col = gapColumn; col < backColumn; ++col) EXPECT_EQ(0, fine.filled[col]) << col;
  EXPECT_EQ(0, fine.joined[backColumn]);
  EXPECT_EQ(1, fine.joined[backColumn + 1]);
  EXPECT_EQ(1, fine.joined[gapColumn - 1]);

  // Columns wider than the gap: the column that holds it says so, and the
  // first column after it is not joined when the gap ends a column.
  ColumnView coarse;
  history.Decimate(kStart, t, 3, coarse);
  EXPECT_EQ(0, coarse.gap[0]);
  EXPECT_EQ(1, coarse.gap[1]);
  EXPECT_EQ(0, coarse.gap[2]);

  // The same after the gap has been folded into minutes.
  history.Append(t + 25h, Block(3.8f));
  ColumnView folded;
  history.Decimate(kStart - 1min, t + 1min, 6, folded);
  bool anyGap = false;
  for (const auto g : folded.gap) anyGap = anyGap || g != 0;
  EXPECT_TRUE(anyGap);
}

// Polls without a block for two hours (a run of them is kept as its first
// and its last poll) read as a gap in every column they fall into, however
// wide; a suspend midway splits the run, and its time is no gap; the same
// once the run is folded into minutes.
struct GapRunCase {
  const char* name;
  bool suspendMidway;  // the host sleeps from 1 h 30 to 2 h 30
  bool aged;           // polls go on for a day, the run is folded
};

class HistoryGapRun : public testing::TestWithParam<GapRunCase> {};

TEST_P(HistoryGapRun, EveryColumnOfTheRunIsAGap) {
  const GapRunCase& c = GetParam();
  History history;
  // Wall and boot clock from kStart on; the steady clock stands while the host sleeps.
  std::chrono::milliseconds slept{0};
  auto at = [&](std::chrono::milliseconds t) { return model::PollTime{kStart + t, t - slept, t}; };
  for (std::chrono::milliseconds t{0}; t < 1h; t += 5s) history.Append(at(t), Block(3.6f));
  for (std::chrono::milliseconds t{1h}; t < 3h; t += kPoll) {
    if (c.suspendMidway && t >= 90min && t < 150min) {
      slept = t + kPoll - 90min;
      continue;
    }
    history.AppendGap(at(t));
  }
  for (std::chrono::milliseconds t{3h}; t < (c.aged ? 28h : 4h); t += 5s) history.Append(at(t), Block(3.7f));
  ASSERT_EQ(c.aged, history.OldestFullResolution() > kStart + 3h);

  ColumnView v;
  history.Decimate(kStart, kStart + 4h, 240, v);  // a column a minute
  for (std::size_t m = 0; m < 240; ++m) {
    SCOPED_TRACE(testing::Message() << "minute " << m);
    const bool slumber = c.suspendMidway && m >= 90 && m < 150;
    const bool run = m >= 60 && m < 180 && !slumber;
    EXPECT_EQ(run ? 1 : 0, v.gap[m]);
    EXPECT_EQ(run || slumber ? 0 : 1, v.filled[m]);
  }
  // The first block after the run is not joined across it.
  EXPECT_EQ(0, v.joined[180]);
}

INSTANTIATE_TEST_SUITE_P(Runs, HistoryGapRun,
                         testing::Values(GapRunCase{"fullResolution", false, false},
                                         GapRunCase{"suspendMidway", true, false},
                                         GapRunCase{"folded", false, true},
                                         GapRunCase{"foldedWithSuspend", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thirty-one days on the manual clock: the last 24 hours at full resolution,
// minutes before them back to 30 days, the oldest dropped first, and the
// memory bound held throughout. The days that end up folded are polled every
// 30 s, the last one and a bit every 800 ms, so that both stores fill up.
TEST(History, MonthOnTheManualClock) {
  platform::ManualClock clock;
  const platform::TimePoint origin = clock.Now();
  auto wall = [&] { return kStart + std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - origin); };
  History history;
  std::size_t peakBytes = 0;
  WallTime lastOldest = wall();
  const auto end = std::chrono::days{31};
  for (auto elapsed = 0ms; elapsed < end; elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                             clock.Now() - origin)) {
    // The battery voltage tells the day, so that folded minutes say where they came from.
    const auto day = std::chrono::floor<std::chrono::days>(elapsed).count();
    history.Append(wall(), Block(3.0f + 0.01f * static_cast<float>(day)));
    clock.Advance(end - elapsed > 25h ? std::chrono::milliseconds{30s} : kPoll);
    if (elapsed % std::chrono::milliseconds{1h} < kPoll) {
      peakBytes = std::max(peakBytes, history.MemoryBytes());
      ASSERT_GE(history.Oldest(), lastOldest) << "after " << elapsed.count() << " ms";
      lastOldest = history.Oldest();
    }
  }
  peakBytes = std::max(peakBytes, history.MemoryBytes());
  const WallTime newest = history.Newest();
  EXPECT_LT(peakBytes, History::kMaxBytes);
  // Full resolution reaches back 24 hours and not a poll further.
  EXPECT_GE(newest - history.OldestFullResolution(), std::chrono::milliseconds{24h - kPoll});
  EXPECT_LE(newest - history.OldestFullResolution(), std::chrono::milliseconds{24h});
  // Minutes reach back 30 days, and no further.
  EXPECT_LE(newest - history.Oldest(), std::chrono::milliseconds{std::chrono::days{30} + 1min});
  EXPECT_GE(newest - history.Oldest(), std::chrono::milliseconds{std::chrono::days{30}});

  // One column per minute over the folded part: every minute is there, and
  // each shows the day it came from.
  const WallTime from = std::chrono::ceil<std::chrono::minutes>(history.Oldest());
  const WallTime to = std::chrono::floor<std::chrono::minutes>(history.OldestFullResolution());
  const auto minutes = static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::minutes>(to - from).count());
  ColumnView view;
  history.Decimate(from, to, minutes, view);
  for (std::size_t col = 0; col < minutes; col += 97) {
    ASSERT_EQ(1, view.filled[col]) << "minute " << col;
    const auto day = std::chrono::floor<std::chrono::days>(from + std::chrono::minutes{col} - kStart).count();
    const float battery = 4 * (3.0f + 0.01f * static_cast<float>(day)) + 0.006f;
    EXPECT_NEAR(battery, view.low[Index(Series::Battery)][col], 0.0006f) << "minute " << col;
    EXPECT_EQ(1, view.joined[col]);
  }
}

// A CSV field list, quotes undone.
std::vector<std::string> ParseCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The saved CSV has uvra-cli's header and, parsed back, every block and time
// of the span; gaps have no line.
// Every field of every column equals what the polls that fall into it give
// one by one: all seven series, the marks, gaps and how a column joins the
// one before. Polls are taken in groups where they can be, so the views
// start, end and break (gaps) inside and across groups and chunks.
TEST(History, DecimateEqualsThePollsOneByOne) {
  History history;
  constexpr std::size_t kPolls = 5000;
  const std::vector<std::size_t> gaps = {15, 16, 47, 1023, 1024, 2000, 2001, 2002, 3333};
  std::vector<std::optional<TStatusBlock>> polls(kPolls);
  for (std::size_t i = 0; i < kPolls; ++i) {
    const WallTime t = kStart + i * kPoll;
    if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) {
      history.AppendGap(t);
      continue;
    }
    // Spikes here and there in every series, so that a group's extremes matter.
    const float cell = i % 37 == 5 ? 4.1f : i % 53 == 9 ? 3.1f : Wave(i);
    polls[i] = Block(cell, static_cast<std::int8_t>(20 + (i * 7) % 13 - (i % 211 == 3 ? 40 : 0)),
                     static_cast<std::uint8_t>(i % 97 == 11 ? TStatusBlock::kWarningBit : 0),
                     static_cast<std::uint8_t>(i % 61 < 5 ? 1 + i % 4 : 0));
    history.Append(t, *polls[i]);
  }

  struct View {
    std::size_t from;  // first poll in view
    std::size_t to;    // first poll past it
    std::size_t columns;
  };
  for (const View& v : {View{0, kPolls, 300}, View{0, kPolls, 7}, View{5, 4997, 1920}, View{17, 33, 1},
                        View{1000, 1100, 3}, View{1990, 2100, 11}, View{3, 4000, 163}}) {
    SCOPED_TRACE(testing::Message() << "polls " << v.from << " to " << v.to << " in " << v.columns << " columns");
    const WallTime from = kStart + v.from * kPoll;
    const WallTime to = kStart + v.to * kPoll;
    ColumnView got;
    history.Decimate(from, to, v.columns, got);
    const auto span = (to - from).count();
    for (std::size_t c = 0; c < v.columns; ++c) {
      SCOPED_TRACE(testing::Message() << "column " << c);
      std::array<float, model::kSeriesCount> low, high;
      low.fill(NAN);
      high.fill(NAN);
      std::uint8_t marks = 0;
      std::uint8_t gap = 0;
      std::optional<std::uint8_t> joined;
      for (std::size_t i = v.from; i < v.to; ++i) {
        const auto col = static_cast<std::size_t>((kStart + i * kPoll - from).count() *
                                                  static_cast<long long>(v.columns) / span);
        if (col != c) continue;
        if (!polls[i]) {
          // Every column a poll without a block falls into, within a run too.
          gap = 1;
          continue;
        }
        if (!joined) joined = i > 0 && polls[i - 1] ? 1 : 0;
        marks |= model::SampleMarks(*polls[i]);
        for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
          const float value = model::SeriesValue(*polls[i], static_cast<Series>(s));
          low[s] = std::isnan(low[s]) ? value : std::min(low[s], value);
          high[s] = std::isnan(high[s]) ? value : std::max(high[s], value);
        }
      }
      for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
        ASSERT_EQ(std::isnan(low[s]), std::isnan(got.low[s][c])) << "series " << s;
        if (std::isnan(low[s])) continue;
        EXPECT_EQ(low[s], got.low[s][c]) << "series " << s;
        EXPECT_EQ(high[s], got.high[s][c]) << "series " << s;
      }
      EXPECT_EQ(marks, got.marks[c]);
      EXPECT_EQ(gap, got.gap[c]);
      EXPECT_EQ(joined.has_value() ? 1 : 0, got.filled[c]);
      if (joined) {
        EXPECT_EQ(*joined, got.joined[c]);
      }
    }
  }
}

TEST(History, CsvReadsBackAsTheSamples) {
  History history;
  std::vector<std::pair<WallTime, TStatusBlock>> samples;
  WallTime t = kStart + 123ms;
  for (int i = 0; i < 40; ++i, t += kPoll) {
    if (i == 17) {
      history.AppendGap(t);
      continue;
    }
    const TStatusBlock block = Block(3.5f + 0.0137f * static_cast<float>(i), static_cast<std::int8_t>(i - 20),
                                     static_cast<std::uint8_t>(i % 8), static_cast<std::uint8_t>(i % 5));
    history.Append(t, block);
    samples.emplace_back(t, block);
  }
  std::ostringstream out;
  model::WriteHistoryCsv(out, history, kStart, t);
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(model::StatusCsvHeader(), line);
  const std::vector<std::string> columns = ParseCsvLine(line);
  std::size_t row = 0;
  for (; std::getline(in, line); ++row) {
    ASSERT_LT(row, samples.size());
    const auto& [time, block] = samples[row];
    const std::vector<std::string> fields = ParseCsvLine(line);
    ASSERT_EQ(columns.size(), fields.size());
    const nlohmann::ordered_json expected = model::StatusRecord(block, time);
    std::size_t col = 0;
    for (const auto& [key, value] : expected.items()) {
      SCOPED_TRACE(key);
      const std::string& field = fields[col++];
      if (value.is_string()) {
        EXPECT_EQ(value.get<std::string>(), field);
      } else if (value.is_boolean()) {
        EXPECT_EQ(value.get<bool>() ? "true" : "false", field);
      } else if (value.is_number_float()) {
        EXPECT_EQ(value.get<double>(), std::stod(field));
      } else {
        EXPECT_EQ(value.get<long long>(), std::stoll(field));
      }
    }
  }
  EXPECT_EQ(samples.size(), row);
}

}  // namespace
