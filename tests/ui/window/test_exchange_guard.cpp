// Closing the window while a settings read or write runs: the exchange runs
// to its end, every command included, with the window open and saying why;
// then the window closes.

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"
#include "ui/window/exchange_guard.h"

namespace uitest {
namespace {

// Starts each test with a connected adapter and the window on screen, since closing and visibility
// mean little for a window that was never shown.
class ExchangeGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.AddSteeredAdapter();
    rig.Connect();
    // Polling would add its own entries to the bus trace, which the tests count exactly.
    rig.form.USBTimer->stop();
    rig.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  }
  ExchangeRig rig;
};

TEST_F(ExchangeGuardTest, DuringAWriteEveryCommandGoesOutAndTheWindowStaysUntilTheReadBackEnds) {
  bool closeAsked = false;
  bool closedWhileBusy = false;
  bool shownInReadBack = false;
  QString note;
  rig.pump.onPump = [&] {
    const auto& trace = rig.bus.Trace();
    // Asks once, after 10 of the 47 setting bytes, so that a close that cut the write short would
    // show in the counts.
    if (!closeAsked && CountOf(trace, IsWriteSettingsByte) == 10) {
      closeAsked = true;
      closedWhileBusy = rig.form.close();
      note = rig.form.Exchange().CloseNote().text();
    }
    // Set again at every pump once the read-back has sent its request, so the value left is from
    // the last pump of the exchange.
    if (CountOf(trace, IsRequestSettings) == 1) shownInReadBack = rig.form.isVisible();
  };

  // The click returns only when the write, its read-back and the put-off close are over, so the
  // results can be checked straight away.
  rig.form.WriteSettingsButton->click();

  ASSERT_TRUE(closeAsked);
  EXPECT_FALSE(closedWhileBusy);
  EXPECT_EQ(note, QStringLiteral("Closing when the settings write ends..."));
  EXPECT_TRUE(shownInReadBack);
  const auto& trace = rig.bus.Trace();
  // 52 entries in all: the 47 setting bytes, the one end command, and four others that include the
  // read-back's request.
  EXPECT_EQ(trace.size(), 1u + 47u + 1u + 3u);
  EXPECT_EQ(CountOf(trace, IsWriteSettingsByte), 47);
  EXPECT_EQ(CountOf(trace, IsEndSettingsWrite), 1);
  EXPECT_EQ(rig.controller.Settings().bytes[0], 0x55) << "the controller took the whole write";
  EXPECT_FALSE(rig.form.isVisible()) << "closed once the write had ended";
}

TEST_F(ExchangeGuardTest, DuringAReadTheNoteSaysRead) {
  QString note;
  // Starts as true so that the test fails if the hook never runs; the note, once filled, keeps the
  // hook from asking again.
  bool closedWhileBusy = true;
  rig.pump.onPump = [&] {
    if (!note.isEmpty()) return;
    closedWhileBusy = rig.form.close();
    note = rig.form.Exchange().CloseNote().text();
    EXPECT_TRUE(rig.form.Exchange().CloseNote().isVisibleTo(&rig.form));
  };

  rig.form.ReadSettingsButton->click();

  EXPECT_FALSE(closedWhileBusy);
  EXPECT_EQ(note, QStringLiteral("Closing when the settings read ends..."));
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsRequestSettings), 1);
  EXPECT_FALSE(rig.form.isVisible());
}

// The counterpart to the tests above: close() is accepted on the first call, and closing sends
// nothing to the controller.
TEST_F(ExchangeGuardTest, WithNoExchangeRunningTheWindowClosesAtOnce) {
  EXPECT_TRUE(rig.form.close());
  EXPECT_FALSE(rig.form.isVisible());
  EXPECT_TRUE(rig.bus.Trace().empty());
}

}  // namespace
}  // namespace uitest
