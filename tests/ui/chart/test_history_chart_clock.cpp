// The window's history on faked clocks: every poll's time is the wall clock
// read at that poll, after the wall clock was stepped and after the host
// slept; the saved CSV and the chart's view say the wall clock's time, and
// nothing is drawn across the suspended night.

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/usb.h"
#include "model/text/iso_time.h"
#include "platform/boot_clock.h"
#include "platform/clock.h"
#include "recording_journal.h"
#include "scripted_pump.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// A window whose clocks the test moves: time passing, a step of the wall
// clock alone, a suspend (wall and boot clocks on, the steady clock still).
struct ClockedWindow {
  platform::ManualClock clock;
  platform::ManualBootClock boot;
  RecordingJournal journal;  // what the window logged
  // 09:50 UTC, while the true time is 17:50: the clock NTP will correct.
  platform::ManualWallClock wall{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1} + 9h + 50min};
  sim::SimulatedBus bus{clock, sim::TraceMode::Off};
  sim::ControllerModel controller;
  USB usb{bus};
  ScriptedPump pump{clock};
  ui::TMainForm form{{.usb = usb,
                      .clock = clock,
                      .wallClock = &wall,
                      .bootClock = &boot,
                      .pump = pump,
                      .reportError = [](std::string_view) {},
                      .showMessage = [](std::string_view) {},
                      .askQuestion = [](std::string_view) { return false; },
                      .journal = journal}};
  std::vector<model::WallTime> polledAt;

  ClockedWindow() {
    form.USBTimer->stop();
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
  }
  void Polls(int count) {
    for (int i = 0; i < count; ++i) {
      polledAt.push_back(std::chrono::floor<milliseconds>(wall.Now()));
      form.USBTimerTimer();
      clock.Advance(800ms);
      boot.Advance(800ms);
      wall.Advance(800ms);
    }
  }
  std::vector<std::string> SavedTimes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.csv"));
    EXPECT_TRUE(form.Chart->SaveCsv(path, false));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> times;
    file.readLine();  // the header
    while (!file.atEnd()) {
      const std::string line = file.readLine().toStdString();
      times.push_back(line.substr(0, line.find(',')));
    }
    return times;
  }
};

std::string Iso(model::WallTime time) { return model::IsoTime(time); }

// The log hears of a step once and of a suspend never.
TEST(HistoryChartClock, AStepIsLoggedOnceAndASuspendNot) {
  ClockedWindow w;
  w.Polls(10);
  w.wall.Advance(10h);
  w.boot.Advance(10h);
  w.Polls(10);
  w.wall.Advance(-1h);
  w.Polls(10);
  EXPECT_EQ(1, w.journal.CountOf("clock_stepped"));
}

// NTP steps the wall clock eight hours forward: the newest poll and the
// saved lines say 17:50 and on, the earlier ones moved with them, in order.
TEST(HistoryChartClock, AfterAStepTimesAreTheWallClocks) {
  ClockedWindow w;
  w.Polls(100);
  w.wall.Advance(8h);
  w.Polls(100);
  const model::History& history = w.form.Chart->History();
  EXPECT_EQ(w.polledAt.back(), history.Newest());
  EXPECT_GE(w.form.Chart->ViewTo(), history.Newest()) << "the view follows the wall clock";
  const std::vector<std::string> times = w.SavedTimes();
  ASSERT_GE(times.size(), 190U);
  EXPECT_EQ(Iso(w.polledAt.back()), times.back());
  EXPECT_EQ("2026-12-01T17:5", times.front().substr(0, 15)) << times.front();
  for (std::size_t i = 1; i < times.size(); ++i) ASSERT_LT(times[i - 1], times[i]) << "line " << i;
}

// Ten hours of suspend, then an hour's step back: no re-labelling by the
// suspend, one by the step, and the line breaks over the night.
TEST(HistoryChartClock, AfterASuspendTheNightIsAGap) {
  ClockedWindow w;
  w.Polls(100);
  const model::WallTime beforeNight = w.form.Chart->History().Newest();
  w.wall.Advance(10h);
  w.boot.Advance(10h);
  w.Polls(100);
  const model::History& history = w.form.Chart->History();
  EXPECT_EQ(w.polledAt.back(), history.Newest());
  model::ColumnView view;
  history.Decimate(beforeNight, w.polledAt[100] + 1ms, 2, view);
  EXPECT_EQ(1, view.filled[1]);
  EXPECT_EQ(0, view.joined[1]) << "nothing joined across the suspend";
  EXPECT_EQ(Iso(beforeNight), w.SavedTimes()[98]) << "times before the night stay as they were";

  w.wall.Advance(-1h);
  w.Polls(10);
  EXPECT_EQ(w.polledAt.back(), history.Newest());
  EXPECT_EQ(Iso(beforeNight - 1h), w.SavedTimes()[98]);
}

}  // namespace
}  // namespace uitest
