// The timed wait on the window's injected clock and pump, and the Qt pump
// that the program uses.

#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "platform/pause.h"
#include "ui/shell/qt_message_pump.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using platform::PumpForm;

TEST(PauseFor, WaitsStrictlyLongerThanTheSpanWithThePumpOfItsForm) {
  struct Case {
    const char* name;
    std::chrono::milliseconds span;
    PumpForm form;
    platform::Duration pendingCost;  // time a pending-message pass takes
    int pendingPasses;
    int waitingTurns;  // with a message every 50 ms
    platform::Duration elapsedAtMost;
  };
  const std::vector<Case> cases = {
      {"short, pump once", platform::ShortPause, PumpForm::OnceBeforeWait, 0ms, 1, 0, 201ms},
      {"long, pump once", platform::LongPause, PumpForm::OnceBeforeWait, 0ms, 1, 0, 1001ms},
      {"pump outlasting the span", platform::ShortPause, PumpForm::OnceBeforeWait, 300ms, 1, 0, 300ms},
      {"short, pump every turn", platform::ShortPause, PumpForm::EveryTurn, 0ms, 0, 5, 201ms},
      {"long, pump every turn", platform::LongPause, PumpForm::EveryTurn, 0ms, 0, 21, 1001ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig rig;
    rig.pump.pendingCost = c.pendingCost;
    const platform::TimePoint start = rig.clock.Now();

    rig.form.PauseFor(c.span, c.form);

    const platform::Duration elapsed = rig.clock.Now() - start;
    EXPECT_GT(elapsed, c.span);
    EXPECT_LE(elapsed, c.elapsedAtMost);
    EXPECT_EQ(rig.pump.pendingPasses, c.pendingPasses);
    EXPECT_EQ(rig.pump.waitingTurns, c.waitingTurns);
  }
}

TEST(PauseFor, TimeInNestedHandlersCountsTowardTheSpan) {
  FormRig rig;
  // A handler run by the first turn's messages takes 150 ms of its own.
  bool nestedRan = false;
  rig.pump.onPump = [&] {
    if (!nestedRan) rig.clock.Advance(150ms);
    nestedRan = true;
  };
  const platform::TimePoint start = rig.clock.Now();

  rig.form.PauseFor(platform::ShortPause, PumpForm::EveryTurn);

  EXPECT_GT(rig.clock.Now() - start, platform::ShortPause);
  EXPECT_LE(rig.clock.Now() - start, 201ms);
  EXPECT_EQ(rig.pump.waitingTurns, 2);
}

// Counts the turns of a real pump.
class CountingPump final : public platform::MessagePump {
 public:
  void ProcessPendingMessages() override {
    ++passes;
    pump.ProcessPendingMessages();
  }
  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override {
    ++turns;
    pump.ProcessMessagesUntil(clock, deadline);
  }
  ui::QtMessagePump pump;
  int passes = 0;
  int turns = 0;
};

TEST(QtMessagePump, HandlesWhatIsPendingNow) {
  ui::QtMessagePump pump;
  bool handled = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { handled = true; }, Qt::QueuedConnection);
  pump.ProcessPendingMessages();
  EXPECT_TRUE(handled);
}

TEST(QtMessagePump, WaitsInTheEventLoopHandlingEventsUntilTheDeadline) {
  platform::SteadyClock clock;
  CountingPump counting;
  bool tickHandled = false;
  QTimer::singleShot(20ms, [&] { tickHandled = true; });
  const platform::TimePoint start = clock.Now();

  platform::PauseFor(clock, counting, platform::ShortPause, PumpForm::EveryTurn);

  EXPECT_TRUE(tickHandled);
  EXPECT_GT(clock.Now() - start, platform::ShortPause);
  // One turn blocks until the deadline: the wait does not spin.
  EXPECT_EQ(counting.turns, 1);
}

TEST(QtMessagePump, OnceBeforeWaitHandlesOnlyWhatIsPendingAtTheStart) {
  platform::SteadyClock clock;
  CountingPump counting;
  bool pendingHandled = false;
  bool laterHandled = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { pendingHandled = true; }, Qt::QueuedConnection);
  QTimer::singleShot(20ms, [&] { laterHandled = true; });

  platform::PauseFor(clock, counting, platform::ShortPause, PumpForm::OnceBeforeWait);

  EXPECT_TRUE(pendingHandled);
  EXPECT_FALSE(laterHandled) << "no messages are processed during the wait itself";
  EXPECT_EQ(counting.passes, 1);
  EXPECT_EQ(counting.turns, 0);
  QCoreApplication::processEvents();  // lets the later timer go before the test's locals do
}

}  // namespace
}  // namespace uitest
