// SIGTERM and SIGHUP close the window as its close button does: during a
// settings write every byte command and the read-back go out first, and the
// window closes after them; with nothing running it closes at once. A signal
// ignored at start stays ignored, and the handlers before come back at the end.

#include <csignal>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"
#include "ui/shell/close_on_termination.h"
#include "ui/window/exchange_guard.h"

namespace uitest {
namespace {

// Raises a real SIGTERM or SIGHUP in the test's own process while a CloseOnTermination is alive,
// then looks at the window, the bus trace and the signal's handler. Each test runs once per
// SignalCase on a shown window. The closer is built before std::raise, since the default action of
// either signal would end the test program.
struct SignalCase {
  const char* name;
  int signal;
};

class CloseOnTerminationTest : public testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    rig.AddSteeredAdapter();
    rig.Connect();
    // Without the timer no poll starts by itself while the tests wait in Qt's event loop.
    rig.form.USBTimer->stop();
    rig.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  }
  ExchangeRig rig;
};

TEST_P(CloseOnTerminationTest, DuringAWriteTheWriteEndsThenTheWindowCloses) {
  const ui::CloseOnTermination closer(rig.form);
  bool raised = false;
  bool closePutOff = false;
  bool shownAfterTheSignal = false;
  bool shownInReadBack = false;
  rig.pump.onPump = [&] {
    const auto& trace = rig.bus.Trace();
    // The count can stay at 10 over several pumps, so the flag keeps it to one signal, sent with
    // 37 of the 47 byte commands still to go.
    if (!raised && CountOf(trace, IsWriteSettingsByte) == 10) {
      raised = true;
      std::raise(GetParam().signal);
      // The wake-up reaches the window through Qt's loop, as in the write's waits.
      closePutOff = QTest::qWaitFor([&] { return rig.form.Exchange().ClosePending(); }, 2000);
      shownAfterTheSignal = rig.form.isVisible();
    }
    // Set again at each pump while one request is in the trace; it stays false if no such pump
    // comes, so the check below also shows that the read-back was pumped.
    if (CountOf(trace, IsRequestSettings) == 1) shownInReadBack = rig.form.isVisible();
  };

  // The write runs inside click(), hook included, so the checks after it need no wait.
  rig.form.WriteSettingsButton->click();

  ASSERT_TRUE(raised);
  EXPECT_TRUE(closePutOff);
  EXPECT_TRUE(shownAfterTheSignal);
  EXPECT_TRUE(shownInReadBack);
  EXPECT_EQ(rig.form.Exchange().CloseNote().text(), QStringLiteral("Closing when the settings write ends..."));
  const auto& trace = rig.bus.Trace();
  EXPECT_EQ(CountOf(trace, IsWriteSettingsByte), 47);
  EXPECT_EQ(CountOf(trace, IsEndSettingsWrite), 1);
  EXPECT_EQ(CountOf(trace, IsRequestSettings), 1) << "the read-back went out";
  EXPECT_EQ(rig.controller.Settings().bytes[0], 0x55) << "the controller took the whole write";
  EXPECT_FALSE(rig.form.isVisible()) << "closed once the write had ended";
}

TEST_P(CloseOnTerminationTest, WithNothingRunningTheWindowClosesAtOnce) {
  const ui::CloseOnTermination closer(rig.form);
  std::raise(GetParam().signal);
  // The close comes through Qt's event loop, so the test must run it rather than look right after
  // std::raise.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.form.isVisible(); }, 2000));
  EXPECT_FALSE(rig.form.Exchange().ClosePending());
}

TEST_P(CloseOnTerminationTest, AnIgnoredSignalStaysIgnoredAndTheHandlersBeforeComeBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(0, ::sigaction(GetParam().signal, &ignore, &before));
  {
    const ui::CloseOnTermination closer(rig.form);
    struct sigaction during {};
    ::sigaction(GetParam().signal, nullptr, &during);
    EXPECT_EQ(SIG_IGN, during.sa_handler) << "started under nohup: the signal is left ignored";
    // Harmless only because the signal is still ignored; processEvents then gives a wrongly queued
    // close its chance to show.
    std::raise(GetParam().signal);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.form.isVisible());
  }
  // Put back first, so that the second half starts from a handler the closer does replace.
  ASSERT_EQ(0, ::sigaction(GetParam().signal, &before, nullptr));

  struct sigaction byDefault {};
  ::sigaction(GetParam().signal, nullptr, &byDefault);
  {
    const ui::CloseOnTermination closer(rig.form);
    struct sigaction during {};
    ::sigaction(GetParam().signal, nullptr, &during);
    EXPECT_NE(byDefault.sa_handler, during.sa_handler);
  }
  struct sigaction after {};
  ::sigaction(GetParam().signal, nullptr, &after);
  EXPECT_EQ(byDefault.sa_handler, after.sa_handler) << "the handler before is back";
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseOnTerminationTest,
                         testing::Values(SignalCase{"Sigterm", SIGTERM}, SignalCase{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
