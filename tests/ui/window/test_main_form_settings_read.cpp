// "Read Settings" against the simulated controller: the commands and waits it
// runs, what the table and the window's copies show afterwards, and that the
// timer, the cursor and the settings buttons are given back on every way out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using protocol::TSettingsBlock;
using Rows = std::vector<std::string>;

// What the controller model holds from the start, as rows 0 to 11 show it.
const Rows kModelRows = {"3.5000", "3.6000", "3.1000", "0.0500", "40",     "50",
                         "30",     "300",    "5.0000", "4.0000", "3.0000", "2.0000"};
const Rows kDashes(12, "-");
const Rows kMeasuredAtStart = {"13.2", "9.9", "6.6", "3.3"};

QStringList Shown(const QSignalSpy& spy) {
  QStringList texts;
  for (const auto& signal : spy) texts << signal.at(0).toString();
  return texts;
}

TEST(SettingsRead, FetchRequestFetchWithTheirWaitsAndTheControllersSettingsShown) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Ticks(2);  // connected and polling: the last command left was a status request
  rig.bus.ClearTrace();
  QSignalSpy shown(rig.form.StatusBar, &QStatusBar::messageChanged);
  rig.form.SetStatusText(QStringLiteral("before the read"));
  shown.clear();
  // During the waits: the hourglass, no polling, the rows already cleared.
  std::vector<Rows> rowsInWaits;
  rig.pump.onPump = [&] {
    EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crHourGlass);
    EXPECT_FALSE(rig.form.USBTimerEnabled());
    rowsInWaits.push_back(SettingsColumn(rig.form, 0, 11));
  };
  const platform::TimePoint start = rig.clock.Now();

  rig.form.ReadSettingsButtonClick();

  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 3u);
  // Every command sets only its own bytes: the fetches carry over what the
  // command before them left in bytes 1 to 5.
  EXPECT_EQ(HeadOf(trace[0]), (Head{0x03, 0x04, 0xAA, 0xFF, 0xFF, 0xAA}));
  EXPECT_EQ(HeadOf(trace[1]), (Head{0x01, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  EXPECT_EQ(HeadOf(trace[2]), (Head{0x03, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  for (const auto& entry : trace) EXPECT_TRUE(TailIsClear(entry));

  // 0.2 s, 0.2 s, then the second the controller needs; each one pump before it.
  const std::vector<platform::Duration> gaps = {trace[0].time - start, trace[1].time - trace[0].time,
                                                trace[2].time - trace[1].time};
  EXPECT_GT(gaps[0], 200ms);
  EXPECT_LT(gaps[0], 250ms);
  EXPECT_GT(gaps[1], 200ms);
  EXPECT_LT(gaps[1], 250ms);
  EXPECT_GT(gaps[2], 1000ms);
  EXPECT_LT(gaps[2], 1050ms);
  EXPECT_EQ(rig.pump.pendingPasses, 3);
  EXPECT_EQ(rig.pump.waitingTurns, 0);
  ASSERT_EQ(rowsInWaits.size(), 3u);
  for (const Rows& rows : rowsInWaits) EXPECT_EQ(rows, kDashes);

  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kModelRows);
  EXPECT_EQ(SettingsColumn(rig.form, 12, 15), kMeasuredAtStart);
  EXPECT_EQ(rig.form.SettingsBlock.bytes, rig.controller.Settings().bytes);
  EXPECT_EQ(rig.form.Reply[1], TSettingsBlock::kSize);
  EXPECT_EQ(Shown(shown), QStringList{kReceived});
  EXPECT_EQ(rig.form.StatusText(), kReceived);
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.USBTimer->intervalAsDuration(), 800ms);
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_TRUE(rig.reportedErrors.empty());
}

TEST(SettingsRead, FirstTransactionOfTheProgramOnlyConnects) {
  // Right after start the read's first fetch is the one that opens the
  // adapter: it sends nothing, and the read still gets the settings.
  ExchangeRig rig;
  rig.AddSteeredAdapter();

  rig.form.ReadSettingsButtonClick();

  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_TRUE(IsRequestSettings(trace[0].Payload()));
  EXPECT_EQ(HeadOf(trace[1]), (Head{0x03, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kModelRows);
}

// Nothing came, so the rows keep what they showed and a box says why.
TEST(SettingsRead, NoAdapterKeepsTheRowsSaysSoSkipsTheLongWaitAndRestoresTimerAndCursor) {
  ExchangeRig rig;  // nothing plugged in
  SetSettingsColumn(rig.form, 0, Rows(12, "1.0000"));
  SetSettingsColumn(rig.form, 12, {"12.9", "abc", "", "3,3"});
  const int listsBefore = rig.bus.ListCount();
  const platform::TimePoint start = rig.clock.Now();
  rig.whileErrorShown = [&] {
    EXPECT_TRUE(rig.form.USBTimerEnabled());
    EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
    EXPECT_TRUE(rig.form.ReadSettingsButton->isEnabled());
  };

  rig.form.ReadSettingsButtonClick();

  EXPECT_EQ(rig.reportedErrors,
            std::vector<std::string>{"Settings not read: No connection to N-ORBE QL5 USB Adapter to close"});
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), Rows(12, "1.0000"));
  EXPECT_EQ(SettingsColumn(rig.form, 12, 15), (Rows{"12.9", "abc", "", "3,3"}));
  EXPECT_EQ(rig.form.SettingsBlock.bytes, TSettingsBlock{}.bytes);
  // Two short waits and no long one; each transaction searched for the adapter.
  EXPECT_GT(rig.clock.Now() - start, 400ms);
  EXPECT_LT(rig.clock.Now() - start, 1000ms);
  EXPECT_EQ(rig.pump.pendingPasses, 2);
  EXPECT_EQ(rig.bus.ListCount() - listsBefore, 3);
  EXPECT_EQ(rig.form.StatusText(), kNoAdapter);
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_TRUE(rig.form.ReadSettingsButton->isEnabled());
  EXPECT_TRUE(rig.form.WriteSettingsButton->isEnabled());
}

TEST(SettingsRead, ATransactionThatGetsNoAnswer) {
  struct Case {
    const char* name;
    std::function<bool(std::span<const std::uint8_t, 64>)> silentFor;
    bool longWait;       // the second before the final fetch
    QStringList shown;   // the status bar after each of the three transactions
  };
  bool requestSeen = false;
  // Either way no settings came: the rows keep what they showed and the box says why.
  const Rows typed(12, "1.0000");
  const std::vector<Case> cases = {
      // The controller never got the request; whatever its fetch then hands
      // out was not asked for.
      {"settings request", IsRequestSettings, false, {kReceived, kNoReply, kReceived}},
      {"final fetch",
       [&](std::span<const std::uint8_t, 64> c) {
         if (IsRequestSettings(c)) requestSeen = true;
         return IsFetch(c) && requestSeen;
       },
       true, {kReceived, kNoReply}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requestSeen = false;
    auto rig = std::make_unique<ExchangeRig>();
    rig->AddSteeredAdapter();
    rig->Connect();
    rig->silentFor = c.silentFor;
    rig->form.Reply.fill(0xEE);
    SetSettingsColumn(rig->form, 0, typed);
    QSignalSpy shown(rig->form.StatusBar, &QStatusBar::messageChanged);

    rig->form.ReadSettingsButtonClick();

    const auto& trace = rig->bus.Trace();
    ASSERT_EQ(trace.size(), 3u);
    const platform::Duration beforeFinalFetch = trace[2].time - trace[1].time;
    if (c.longWait) {
      EXPECT_GT(beforeFinalFetch, 1000ms);
    } else {
      EXPECT_LT(beforeFinalFetch, 1000ms);
    }
    EXPECT_EQ(rig->pump.pendingPasses, c.longWait ? 3 : 2);
    EXPECT_EQ(SettingsColumn(rig->form, 0, 11), typed);
    EXPECT_EQ(Shown(shown), c.shown);
    EXPECT_EQ(rig->form.SettingsBlock.bytes, TSettingsBlock{}.bytes);
    EXPECT_EQ(rig->reportedErrors, std::vector<std::string>{"Settings not read: " + kNoReply.toStdString()});
    if (c.longWait) {
      EXPECT_EQ(rig->form.Reply[0], 0xEE) << "Reply is taken only from a successful final fetch";
    }
    EXPECT_TRUE(rig->form.USBTimerEnabled());
    EXPECT_EQ(rig->form.Screen.Cursor(), ui::TCursor::crDefault);
  }
}

// A settings block of the test's making, offsets as the controller lays them out.
std::array<std::uint8_t, TSettingsBlock::kSize> OddBlock() {
  return {
      0xAA,                    // LeadMarker, not 0x55
      0x00, 0x00, 0x00, 0x3F,  // FudgeFactor1 0.5
      0x00, 0x00, 0x00, 0xC0,  // FudgeFactor2 -2
      0x00, 0x00, 0x00, 0x00,  // FudgeFactor3 0
      0x00, 0x00, 0x80, 0x3F,  // FudgeFactor4 1
      0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04,  // PassThroughBytes
      0x01, 0x00, 0x80, 0x7F,  // WarningCellVoltage: a signalling NaN
      0x00, 0x00, 0x80, 0xFF,  // FaultCellVoltage: minus infinity
      0x66, 0x66, 0x66, 0x40,  // SafeCellVoltage 3.6
      0xCD, 0xCC, 0x4C, 0x3D,  // BalanceVoltageDifference 0.05
      0xFF,                    // WarningTemperature 255
      0x00,                    // FaultTemperature 0
      0x7F,                    // MinBalancingDuration 127
      0x2C, 0x01,              // MaxBalancingDuration 300
      0x00,                    // TailMarker, not 0x55
  };
}
const Rows kOddRows = {"NAN", "-INF", "3.6000", "0.0500", "255", "0", "127", "300", "1.0000", "0.0000", "-2.0000",
                       "0.5000"};

// A reply of 47 bytes or more is taken as it comes; a shorter one is not a
// settings block: the block and the rows keep what they held, and a box says
// how much came.
TEST(SettingsRead, AWholeBlockIsTakenAsItComesAShorterReplyNot) {
  struct Case {
    const char* name;
    bool readModelFirst;  // the block holds the model's settings before, else the zeros of the start
    sim::Payload reply;
    std::array<std::uint8_t, TSettingsBlock::kSize> block;  // SettingsBlock afterwards
    Rows rows;
    std::vector<std::string> errors;
  };
  const auto odd = OddBlock();
  const auto model = sim::ControllerModel{}.Settings().bytes;

  std::array<std::uint8_t, 62> longer{};
  std::copy(odd.begin(), odd.end(), longer.begin());
  std::fill(longer.begin() + TSettingsBlock::kSize, longer.end(), 0xEE);

  const std::array<std::uint8_t, 10> ten = {0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0x40, 0xFF};
  auto notRead = [](int n) {
    return std::vector<std::string>{"Settings not read: the controller sent " + std::to_string(n) + " of 47 bytes"};
  };

  const std::vector<Case> cases = {
      {"length 0 right after start", false, SettingsReply(0, odd), {}, kDashes, notRead(0)},
      {"length 0 after a read", true, SettingsReply(0, odd), model, kModelRows, notRead(0)},
      {"length 10", true, SettingsReply(10, ten), model, kModelRows, notRead(10)},
      {"length 46", true, SettingsReply(46, odd), model, kModelRows, notRead(46)},
      {"length 47, odd markers and values", true, SettingsReply(47, odd), odd, kOddRows, {}},
      {"length 62", false, SettingsReply(62, longer), odd, kOddRows, {}},
      {"length 255, more than a reply holds", false, SettingsReply(255, longer), odd, kOddRows, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = std::make_unique<ExchangeRig>();
    rig->AddSteeredAdapter();
    rig->Connect();
    if (c.readModelFirst) {
      rig->form.ReadSettingsButtonClick();
      ASSERT_EQ(rig->form.SettingsBlock.bytes, model);
    }
    rig->settingsReply = c.reply;

    rig->form.ReadSettingsButtonClick();

    EXPECT_EQ(rig->form.SettingsBlock.bytes, c.block);
    EXPECT_EQ(SettingsColumn(rig->form, 0, 11), c.rows);
    EXPECT_EQ(rig->form.Reply, c.reply);
    EXPECT_EQ(rig->reportedErrors, c.errors);
    EXPECT_TRUE(rig->form.USBTimerEnabled());
    EXPECT_EQ(rig->form.Screen.Cursor(), ui::TCursor::crDefault);
  }
}

TEST(SettingsRead, MeasuredVoltageRowsSurviveTextTypedAnywhereDuringTheWaits) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  SetSettingsColumn(rig.form, 12, {"12.5", "9,75", "", "x"});
  int pumps = 0;
  rig.pump.onPump = [&] {
    ++pumps;
    // What a technician types while the read waits.
    SetSettingsColumn(rig.form, 0, {"typed " + std::to_string(pumps)});
    SetSettingsColumn(rig.form, 14, {"6.61", "3.29 V"});
  };

  rig.form.ReadSettingsButtonClick();

  ASSERT_GT(pumps, 0);
  EXPECT_EQ(SettingsColumn(rig.form, 12, 15), (Rows{"12.5", "9,75", "6.61", "3.29 V"}));
  // Rows 0 to 11 belong to the read: what was typed there is overwritten.
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kModelRows);
}

TEST(SettingsRead, SettingsButtonsDoNothingWhileTheReadRunsCalCalcStaysEnabled) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  int pumps = 0;
  TryNestedExchangesAtEveryPump(rig, pumps);

  rig.form.ReadSettingsButtonClick();

  EXPECT_EQ(pumps, 3);
  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 3u) << "a nested exchange put its commands between the read's";
  EXPECT_TRUE(IsFetch(trace[0].Payload()));
  EXPECT_TRUE(IsRequestSettings(trace[1].Payload()));
  EXPECT_TRUE(IsFetch(trace[2].Payload()));
  EXPECT_TRUE(rig.reportedErrors.empty());
  EXPECT_FALSE(rig.form.SettingsExchangeRunning());
  EXPECT_TRUE(rig.form.ReadSettingsButton->isEnabled());
  EXPECT_TRUE(rig.form.WriteSettingsButton->isEnabled());

  // Given back: the next click runs a whole read.
  rig.pump.onPump = nullptr;
  rig.bus.ClearTrace();
  rig.form.ReadSettingsButton->click();
  EXPECT_EQ(rig.bus.Trace().size(), 3u);
}

TEST(SettingsRead, OnTheRealClockAReadLastsAtLeastItsWaits) {
  RealTimeRig rig;
  const auto start = std::chrono::steady_clock::now();

  rig.form.ReadSettingsButtonClick();

  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 1400ms);
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kModelRows);
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_TRUE(rig.reportedErrors.empty());
  rig.form.USBTimer->stop();
}

}  // namespace
}  // namespace uitest
