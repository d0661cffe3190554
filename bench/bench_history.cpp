// The history of polls and its chart: appending a poll, the memory that 30
// days of polls on the manual clock leave, and repaints of the chart at
// 1920 x 500 with 24 hours in view (offscreen): from nothing, and after a poll.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include "model/history/history.h"
#include "model/journal/journal_clock.h"
#include "platform/boot_clock.h"
#include "platform/clock.h"
#include "process_memory.h"
#include "protocol/byte_fields.h"
#include "sim/controller_model.h"
#include "ui/chart/history_chart.h"

namespace {

using namespace std::chrono_literals;
using protocol::TStatusBlock;

constexpr auto kPoll = 800ms;
constexpr auto kDay = std::chrono::days{1};

// Blocks from the demo's battery, so that values move as they do at the bench.
struct Source {
  sim::ControllerModel controller{1};
  Source() { controller.StartChargeCycle(1); }
  TStatusBlock Next() {
    controller.Step();
    return controller.CurrentStatus();
  }
};

model::WallTime Start() { return model::WallTime{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()}; }

// Appending with the history full, so that every append also folds the
// oldest poll into its minute.
void BM_HistoryAppend(benchmark::State& state) {
  Source source;
  model::History history;
  model::WallTime t = Start();
  const TStatusBlock block = source.Next();
  for (auto elapsed = 0ms; elapsed < 25h; elapsed += kPoll, t += kPoll) history.Append(t, block);
  for (auto _ : state) {
    history.Append(t, block);
    t += kPoll;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistoryAppend);

// As the window polls: the stamp read from the system's wall, steady and
// boot clocks (JournalClock::Next), then the append; the history holds more
// polls than it keeps at full resolution, so every append folds one.
void BM_HistoryAppendStamped(benchmark::State& state) {
  Source source;
  model::History history;
  const TStatusBlock block = source.Next();
  platform::SteadyClock steady;
  model::JournalClock clock(steady, platform::SystemBoot(), platform::SystemWall());
  for (std::size_t i = 0; i <= model::History::kMaxFullSamples; ++i) history.Append(clock.Next().poll, block);
  for (auto _ : state) history.Append(clock.Next().poll, block);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistoryAppendStamped);

// 30 days of polls on the manual clock, then what the history holds.
void BM_HistoryMonthMemory(benchmark::State& state) {
  for (auto _ : state) {
    platform::ManualClock clock;
    const platform::TimePoint origin = clock.Now();
    Source source;
    const benchbase::Memory before = benchbase::MemoryNow();
    auto history = std::make_unique<model::History>();
    for (auto elapsed = 0ms; elapsed < std::chrono::milliseconds{30 * kDay}; elapsed += kPoll) {
      history->Append(Start() + std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - origin),
                      source.Next());
      clock.Advance(kPoll);
    }
    const benchbase::Memory after = benchbase::MemoryNow();
    state.counters["history_MB"] = static_cast<double>(history->MemoryBytes()) / 1e6;
    state.counters["heap_MB"] = static_cast<double>(after.heapBytes - before.heapBytes) / 1e6;
    state.counters["full_samples"] = static_cast<double>(history->FullSamples());
    state.counters["minutes"] = static_cast<double>(history->Minutes());
  }
}
BENCHMARK(BM_HistoryMonthMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The min/max per column that a repaint starts with: 24 hours into 1920 columns.
void BM_HistoryDecimate24h(benchmark::State& state) {
  Source source;
  model::History history;
  model::WallTime t = Start();
  for (auto elapsed = 0ms; elapsed < 24h; elapsed += kPoll, t += kPoll) history.Append(t, source.Next());
  model::ColumnView view;
  for (auto _ : state) {
    history.Decimate(t - 24h, t, 1920, view);
    benchmark::DoNotOptimize(view.low[0].data());
  }
}
BENCHMARK(BM_HistoryDecimate24h)->Unit(benchmark::kMicrosecond);

// A chart with 24 hours of polls, 24 hours in view, following the newest.
struct DayChart {
  model::WallTime now = Start();
  ui::HistoryChart chart{{.separator = [] { return '.'; },
                          .now = [this] { return model::PollTime::OnOneClock(now); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {}},
                         nullptr};
  Source source;
  DayChart() {
    for (auto elapsed = 0ms; elapsed < 24h; elapsed += kPoll) Poll();
    chart.resize(1920, 500);
    chart.SetSpan(24h);
  }
  void Poll() {
    const TStatusBlock block = source.Next();
    chart.Record(&block);
    now += kPoll;
  }
};

// Repaints of the chart from nothing: `change` alters the view before each,
// so that nothing of the previous repaint's columns is kept.
template <typename Change>
void RepaintAfterEach(benchmark::State& state, Change change) {
  DayChart day;
  QImage image(day.chart.size(), QImage::Format_ARGB32_Premultiplied);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    change(day.chart, flip);
    QPainter painter(&image);
    day.chart.Render(painter);
  }
  state.counters["samples"] = static_cast<double>(day.chart.History().FullSamples());
}

// As after a zoom: the span alternates between 24 h and a minute more (the
// day is in view either way).
void BM_ChartRepaint24h(benchmark::State& state) {
  RepaintAfterEach(state, [](ui::HistoryChart& chart, bool flip) { chart.SetSpan(flip ? 24h + 1min : 24h); });
}
BENCHMARK(BM_ChartRepaint24h)->Unit(benchmark::kMicrosecond);

// As after a resize: the width alternates by a pixel, so that the plot's
// image is made anew as well.
void BM_ChartRepaintResized24h(benchmark::State& state) {
  RepaintAfterEach(state, [](ui::HistoryChart& chart, bool flip) { chart.resize(flip ? 1919 : 1920, 500); });
}
BENCHMARK(BM_ChartRepaintResized24h)->Unit(benchmark::kMicrosecond);

// A poll and the repaint that follows it: the chart draws the columns the
// new sample changed and those the view moved into.
void BM_ChartPollRepaint24h(benchmark::State& state) {
  DayChart day;
  QImage image(day.chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    day.Poll();
    QPainter painter(&image);
    day.chart.Render(painter);
  }
  state.counters["samples"] = static_cast<double>(day.chart.History().FullSamples());
}
BENCHMARK(BM_ChartPollRepaint24h)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
