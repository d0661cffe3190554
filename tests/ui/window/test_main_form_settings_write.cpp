// "Write Settings" against the simulated controller: the bytes that go out
// and when, what the controller then holds and the table shows, the progress
// bar, and what errors, edits and clicks during the write do to it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using protocol::TSettingsBlock;
using Rows = std::vector<std::string>;
using Block = std::array<std::uint8_t, TSettingsBlock::kSize>;

// The block a table of texts that are not numbers sends: every row's default.
constexpr Block kDefaultsBlock = {0x55, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80,
                                  0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x60, 0x40, 0x66, 0x66, 0x66, 0x40, 0x66, 0x66, 0x46,
                                  0x40, 0xCD, 0xCC, 0x4C, 0x3D, 0x28, 0x32, 0x1E, 0x2C, 0x01, 0x55};
const Rows kDefaultRows = {"3.5000", "3.6000", "3.1000", "0.0500", "40",     "50",
                           "30",     "300",    "5.0000", "4.0000", "3.0000", "2.0000"};

std::optional<Block> SentBlock(const std::vector<sim::TraceEntry>& trace) {
  Block block{};
  const auto written = BytesWritten(trace);
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (!written[i]) return std::nullopt;
    block[i] = *written[i];
  }
  return block;
}

TEST(SettingsWrite, AfterStartSendsEveryDefaultByteByByteEndsAndReadsBack) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  const platform::TimePoint start = rig.clock.Now();

  rig.form.WriteSettingsButtonClick();

  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 1u + 47u + 1u + 3u);
  EXPECT_EQ(HeadOf(trace[0]), (Head{0x03, 0x00, 0x00, 0x00, 0x00, 0x00}));
  for (std::uint8_t offset = 0; offset < TSettingsBlock::kSize; ++offset) {
    SCOPED_TRACE(static_cast<int>(offset));
    EXPECT_EQ(HeadOf(trace[1u + offset]), (Head{0x01, 0x04, 0x55, offset, kDefaultsBlock[offset], 0x55}));
  }
  EXPECT_EQ(HeadOf(trace[48]), (Head{0x01, 0x04, 0x55, 0xFF, 0xFF, 0x55}));
  // The read-back, its first fetch carrying what the end command left.
  EXPECT_EQ(HeadOf(trace[49]), (Head{0x03, 0x04, 0x55, 0xFF, 0xFF, 0x55}));
  EXPECT_EQ(HeadOf(trace[50]), (Head{0x01, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  EXPECT_EQ(HeadOf(trace[51]), (Head{0x03, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  for (const auto& entry : trace) EXPECT_TRUE(TailIsClear(entry));

  // Every command at least 0.2 s after the one before; the second before the last fetch.
  EXPECT_GT(trace[0].time - start, 200ms);
  for (std::size_t i = 1; i < trace.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(trace[i].time - trace[i - 1].time, i + 1 == trace.size() ? 1000ms : 200ms);
  }
  // The waits of the sending phase handle messages throughout, not once.
  EXPECT_GT(rig.pump.waitingTurns, 47);

  EXPECT_EQ(rig.controller.Settings().bytes, kDefaultsBlock);
  EXPECT_EQ(rig.form.SettingsBlock.bytes, kDefaultsBlock);
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kDefaultRows);
  EXPECT_EQ(SettingsColumn(rig.form, 12, 15), (Rows{"13.2", "9.9", "6.6", "3.3"}));
  EXPECT_EQ(rig.form.StatusText(), kReceived);
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_TRUE(rig.form.WriteProgress->isHidden());
  EXPECT_TRUE(rig.reportedErrors.empty());
  EXPECT_EQ(rig.questionsAsked.size(), 1u) << "no read before: the defaults are asked about";
}

TEST(SettingsWrite, RowTextsAsSentAndReadBack) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    bool commaLocale;
    std::size_t offset;
    std::vector<std::uint8_t> sent;
    std::string readBack;  // the row after the read-back from a controller that kept the bytes
  };
  const std::vector<Case> cases = {
      {"letters in a number row: its default", 3, "abc", false, 37, {0xCD, 0xCC, 0x4C, 0x3D}, "0.0500"},
      {"300 in a byte row wraps", 4, "300", false, 41, {0x2C}, "44"},
      {"-1 in a byte row", 5, "-1", false, 42, {0xFF}, "255"},
      {"-5 in a byte row", 6, "-5", false, 43, {0xFB}, "251"},
      {"70000 in the 16-bit row wraps", 7, "70000", false, 44, {0x70, 0x11}, "4464"},
      {"hexadecimal in an integer row", 4, "$FF", false, 41, {0xFF}, "255"},
      {"beyond 32 bits: the default", 7, "4294967296", false, 44, {0x2C, 0x01}, "300"},
      {"blanks around a number", 8, " 1.25 ", false, 13, {0x00, 0x00, 0xA0, 0x3F}, "1.2500"},
      {"too small for a Single: zero", 11, "1e-50", false, 1, {0x00, 0x00, 0x00, 0x00}, "0.0000"},
      {"comma locale", 1, "3,6", true, 29, {0x66, 0x66, 0x66, 0x40}, "3,6000"},
      {"comma locale, full stop: the default", 0, "3.6", true, 25, {0x00, 0x00, 0x60, 0x40}, "3,5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = std::make_unique<ExchangeRig>();
    std::optional<ScopedLocale> locale;
    if (c.commaLocale) locale.emplace(rig->form, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(rig->form.DecimalSeparator(), c.commaLocale ? ',' : '.');
    rig->AddSteeredAdapter();
    rig->Connect();
    ui::SetCellString(*rig->form.SettingsStringGrid, 1, c.row, c.text);

    rig->form.WriteSettingsButton->click();

    const auto sent = BytesWritten(rig->bus.Trace());
    const auto& held = rig->controller.Settings().bytes;
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      SCOPED_TRACE(c.offset + i);
      EXPECT_EQ(sent[c.offset + i], c.sent[i]);
      EXPECT_EQ(held[c.offset + i], c.sent[i]);
    }
    EXPECT_EQ(ui::CellString(*rig->form.SettingsStringGrid, 1, c.row), c.readBack);
    EXPECT_TRUE(rig->reportedErrors.empty());
  }
}

TEST(SettingsWrite, PassThroughBytesFromAnEarlierReadGoBackUnchanged) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  Block earlier = kDefaultsBlock;
  const std::array<std::uint8_t, 8> passThrough = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
  std::copy(passThrough.begin(), passThrough.end(), earlier.begin() + TSettingsBlock::kPassThroughBytes);
  earlier[TSettingsBlock::kLeadMarker] = 0x00;
  earlier[TSettingsBlock::kTailMarker] = 0xAB;
  rig.settingsReply = SettingsReply(47, earlier);
  rig.form.ReadSettingsButtonClick();
  rig.settingsReply.reset();
  SetSettingsColumn(rig.form, 0, {"3.9", "4.1", "2.9", "0.1", "45", "55", "20", "600", "1", "1", "1", "1"});
  rig.bus.ClearTrace();

  rig.form.WriteSettingsButtonClick();

  const auto sent = SentBlock(rig.bus.Trace());
  ASSERT_TRUE(sent);
  EXPECT_TRUE(std::equal(passThrough.begin(), passThrough.end(), sent->begin() + TSettingsBlock::kPassThroughBytes));
  // Markers read as they came go out as 0x55.
  EXPECT_EQ((*sent)[TSettingsBlock::kLeadMarker], 0x55);
  EXPECT_EQ((*sent)[TSettingsBlock::kTailMarker], 0x55);
  EXPECT_EQ(rig.controller.Settings().bytes, *sent);
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11),
            (Rows{"3.9000", "4.1000", "2.9000", "0.1000", "45", "55", "20", "600", "1.0000", "1.0000", "1.0000",
                  "1.0000"}));
}

TEST(SettingsWrite, NumberTooLargeForASingleSendsNothingAndGivesPollingBack) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "1e39");

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.reportedErrors, std::vector<std::string>{"Floating point overflow"});
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsWriteSettingsByte), 0);
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsEndSettingsWrite), 0);
  // Only the lead marker was set before the failing row; that row's field kept its value.
  Block expected{};
  expected[TSettingsBlock::kLeadMarker] = 0x55;
  EXPECT_EQ(rig.form.SettingsBlock.bytes, expected);
  EXPECT_EQ(rig.controller.Settings().bytes, sim::ControllerModel{}.Settings().bytes);
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_TRUE(rig.form.ReadSettingsButton->isEnabled());
  EXPECT_TRUE(rig.form.WriteSettingsButton->isEnabled());
  EXPECT_TRUE(rig.form.WriteProgress->isHidden());

  // Corrected, the next click writes.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.8");
  rig.bus.ClearTrace();
  rig.form.WriteSettingsButton->click();
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsWriteSettingsByte), 47);
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.8000");
}

// Texts set in the table during the sending phase, bypassing its lock (the
// technician can neither type nor press "Cal Calc" then): not sent.
TEST(SettingsWrite, TextsSetDuringTheSendingPhaseDoNotChangeWhatIsSent) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Ticks(2);  // a status block for "Cal Calc" to work from
  ASSERT_NE(rig.form.StatusBlock.BatteryVoltage(), 0.0f);
  ASSERT_NE(rig.form.StatusBlock.Cell1Voltage(), 0.0f);
  rig.bus.ClearTrace();
  Rows factorsByCalCalc;
  rig.pump.onPump = [&] {
    if (!factorsByCalCalc.empty() || CountOf(rig.bus.Trace(), IsWriteSettingsByte) != 10) return;
    SetSettingsColumn(rig.form, 0, {"9.9", "9.9", "9.9", "9.9", "99", "99", "99", "9999"});
    SetSettingsColumn(rig.form, 12, {"14.0", "10.0", "7.0", "3.5"});
    rig.form.Button1->click();
    factorsByCalCalc = SettingsColumn(rig.form, 8, 11);
  };

  rig.form.WriteSettingsButtonClick();

  ASSERT_FALSE(factorsByCalCalc.empty());
  EXPECT_EQ(factorsByCalCalc, (Rows{"-", "-", "-", "-"})) << "Cal Calc ran during the write";
  EXPECT_EQ(SentBlock(rig.bus.Trace()), kDefaultsBlock);
  EXPECT_EQ(rig.controller.Settings().bytes, kDefaultsBlock);
  // The read-back shows what the controller holds, over what was typed.
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kDefaultRows);
  EXPECT_EQ(SettingsColumn(rig.form, 12, 15), (Rows{"14.0", "10.0", "7.0", "3.5"}));
  EXPECT_TRUE(rig.shownMessages.empty());
}

TEST(SettingsWrite, SettingsButtonsDoNothingForTheWholeWriteReadBackIncluded) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  int pumps = 0;
  TryNestedExchangesAtEveryPump(rig, pumps);

  rig.form.WriteSettingsButtonClick();

  EXPECT_GT(pumps, 50);
  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 52u) << "a nested exchange put its commands between the write's";
  EXPECT_TRUE(IsFetch(trace[0].Payload()));
  for (std::size_t i = 1; i <= 47; ++i) EXPECT_TRUE(IsWriteSettingsByte(trace[i].Payload())) << i;
  EXPECT_TRUE(IsEndSettingsWrite(trace[48].Payload()));
  EXPECT_TRUE(IsFetch(trace[49].Payload()));
  EXPECT_TRUE(IsRequestSettings(trace[50].Payload()));
  EXPECT_TRUE(IsFetch(trace[51].Payload()));
  EXPECT_TRUE(rig.form.ReadSettingsButton->isEnabled());
  EXPECT_TRUE(rig.form.WriteSettingsButton->isEnabled());
}

// With no adapter the first byte command fails, and so does its resend: the
// write stops there, without its end command and without a read-back.
TEST(SettingsWrite, NoAdapterStopsTheWriteAtItsFirstByte) {
  ExchangeRig rig;  // nothing plugged in
  SetSettingsColumn(rig.form, 0, Rows(12, "1.5"));
  const int listsBefore = rig.bus.ListCount();
  // Each link message is replaced at once, so that every status shown
  // after a transaction registers, even when it repeats the one before.
  const QString shownBefore = QStringLiteral("(shown before)");
  QStringList shown;
  QObject::connect(rig.form.StatusBar, &QStatusBar::messageChanged, [&](const QString& text) {
    if (text == shownBefore) return;
    shown << text;
    rig.form.SetStatusText(shownBefore);
  });
  const platform::TimePoint start = rig.clock.Now();

  rig.form.WriteSettingsButtonClick();

  // The opening fetch, the first byte command and its resend, each searching for the adapter.
  EXPECT_EQ(rig.bus.ListCount() - listsBefore, 3);
  EXPECT_EQ(shown, QStringList(QList<QString>(2, kNoAdapter)));
  // The two short waits before the bytes, none after.
  EXPECT_GT(rig.clock.Now() - start, 400ms);
  EXPECT_LT(rig.clock.Now() - start, 600ms);
  // The rows keep what was typed, and a box says that nothing was written.
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), Rows(12, "1.5"));
  EXPECT_EQ(rig.reportedErrors, std::vector<std::string>{"Settings not written: the adapter was lost at byte 1 of 47 (" +
                                                         kNoAdapter.toStdString() +
                                                         "). The controller keeps its previous settings."});
  EXPECT_EQ(rig.form.SettingsBlock.FudgeFactor1(), 1.5f) << "the table was parsed into the block";
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_TRUE(rig.form.WriteProgress->isHidden());
}

TEST(SettingsWrite, ProgressBarFollowsTheByteCommandsAndIsHiddenAtTheEnd) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  ASSERT_TRUE(rig.form.WriteProgress->isHidden());
  struct Seen {
    int commandsSent;  // WriteSettingsByte and EndSettingsWrite so far
    bool shown;
    int value;
  };
  // The waits of the sending phase are the ones that handle messages on every turn.
  std::vector<Seen> seenWhileSending;
  int waitingTurns = 0;
  rig.pump.onPump = [&] {
    if (rig.pump.waitingTurns == waitingTurns) return;
    waitingTurns = rig.pump.waitingTurns;
    const auto& trace = rig.bus.Trace();
    const int sent = CountOf(trace, IsWriteSettingsByte) + CountOf(trace, IsEndSettingsWrite);
    seenWhileSending.push_back({sent, rig.form.WriteProgress->isVisibleTo(&rig.form), rig.form.WriteProgress->value()});
  };

  rig.form.WriteSettingsButtonClick();

  EXPECT_EQ(rig.form.WriteProgress->minimum(), 0);
  EXPECT_EQ(rig.form.WriteProgress->maximum(), 48);
  std::vector<int> values;
  for (const Seen& s : seenWhileSending) {
    SCOPED_TRACE(s.commandsSent);
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.value, s.commandsSent);
    values.push_back(s.value);
  }
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::vector<int> everyStep(48);
  for (int i = 0; i < 48; ++i) everyStep[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(values, everyStep);
  EXPECT_TRUE(rig.form.WriteProgress->isHidden());
  EXPECT_EQ(rig.form.StatusText(), kReceived) << "the progress bar leaves the status text alone";
}

TEST(SettingsWrite, OnTheRealClockAWholeWriteLastsAtLeastItsWaits) {
  RealTimeRig rig;
  const auto start = std::chrono::steady_clock::now();

  rig.form.WriteSettingsButtonClick();

  // Fifty waits of 0.2 s in the write, 1.4 s in the read-back.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 11400ms);
  EXPECT_EQ(rig.controller.Settings().bytes, kDefaultsBlock);
  EXPECT_EQ(SettingsColumn(rig.form, 0, 11), kDefaultRows);
  EXPECT_TRUE(rig.reportedErrors.empty());
  rig.form.USBTimer->stop();
}

}  // namespace
}  // namespace uitest
