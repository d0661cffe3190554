// The chart filled at start from a bench log of 30 simulated days (a session
// a day, 22 hours of polls every 800 ms, a few minutes without replies): the
// time from the start of the read to the past on screen, the window's thread
// ticking meanwhile as its poll timer would, and the longest the window's
// thread was held from a tick (the read runs on a thread of its own; the
// merge and the repaint after it run on the window's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>

#include "link/usb.h"
#include "logged_sessions.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/chart/history_chart.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/shell/window_past.h"
#include "ui/window/main_form.h"
#include "simulated_window.h"

namespace {

using namespace std::chrono_literals;
constexpr std::int64_t kDayMs = 86'400'000;

model::WallTime Now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Written once per run of the benchmark program, next to the temp folder's others.
const std::filesystem::path& ThirtyDayLog(model::WallTime runStart) {
  static const std::filesystem::path file = [runStart] {
    const auto path = std::filesystem::temp_directory_path() / "uvra-bench-past-30d.sqlite3";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    std::vector<test_support::LoggedSession> sessions;
    const std::int64_t t = runStart.time_since_epoch().count();
    for (int day = 30; day >= 1; --day) {
      sessions.push_back({t - day * kDayMs + 3'600'000, 22h, sim::kAdapterPath, {{3'600'000, 3'900'000}}, {}});
    }
    test_support::WriteLoggedSessions(path, sessions);
    return path;
  }();
  return file;
}

// The simulated window, maximized: room for the chart.
struct WindowRig : bench::SimulatedWindow {
  WindowRig() {
    form.showMaximized();
    QCoreApplication::processEvents();
  }
};

void BM_ChartFilledFromThirtyDays(benchmark::State& state) {
  const model::WallTime runStart = Now();
  const auto& file = ThirtyDayLog(runStart);
  double longestStallMs = 0;
  double longestFillMs = 0;
  double samples = 0;
  bool shown = true;
  double repaintMs = 0;
  for (auto _ : state) {
    WindowRig rig;
    for (int i = 0; i < 3; ++i) {
      rig.form.USBTimerTimer();
      rig.clock.Advance(800ms);
    }
    QCoreApplication::processEvents();
    ui::WindowPast past(rig.form, {.file = file, .before = runStart, .adapterPath = {}, .vfs = {}});
    // A tick every 2 ms: each measures how long the window's thread kept it
    // waiting; every tenth polls as the timer would.
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(2);
    int count = 0;
    double stallMs = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      stallMs = std::max(stallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - 2.0);
      if (++count % 10 == 0) {
        rig.form.USBTimerTimer();
        rig.clock.Advance(800ms);
      }
      sinceTick.start();
    });
    bool done = false;
    past.WhenDone([&] {
      // The repaint that shows the past, which the merge asked for.
      QElapsedTimer paint;
      paint.start();
      rig.form.Chart->repaint();
      repaintMs = std::max(repaintMs, static_cast<double>(paint.nsecsElapsed()) / 1e6);
      done = true;
    });
    QElapsedTimer fill;
    fill.start();
    sinceTick.start();
    ticks.start();
    past.Start();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double fillMs = static_cast<double>(fill.nsecsElapsed()) / 1e6;
    ticks.stop();
    longestFillMs = std::max(longestFillMs, fillMs);
    longestStallMs = std::max(longestStallMs, stallMs);
    samples = static_cast<double>(rig.form.Chart->History().FullSamples());
    shown = shown && rig.form.Chart->isVisible();
    state.SetIterationTime(fillMs / 1000.0);
    if (past.CurrentState() != ui::WindowPast::State::Filled) state.SkipWithError("the past was not filled");
  }
  state.counters["fill_ms_longest"] = longestFillMs;
  state.counters["tick_delay_ms_longest"] = longestStallMs;
  state.counters["full_samples"] = samples;
  state.counters["chart_shown"] = shown ? 1 : 0;
  state.counters["repaint_ms_longest"] = repaintMs;
}
BENCHMARK(BM_ChartFilledFromThirtyDays)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);


}  // namespace
