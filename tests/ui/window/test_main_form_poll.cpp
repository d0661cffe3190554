// The polling cycle against the simulated bus: what each situation of the
// link leaves in the status bar and the status display, and what goes out.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

const QString kNoAdapter = QStringLiteral("No connection to N-ORBE QL5 USB Adapter to close");
const QString kFound = QStringLiteral("N-ORBE QL5 USB Adapter found: VID=N-ORBE PID=QL5 USB Adapter");
const QString kReceived = QStringLiteral("65 bytes received");
const QString kReadError = QStringLiteral("Input/output error");

// A pattern no reply carries: a Reply that no longer holds it shows that the
// status display ran.
constexpr std::uint8_t kUntouched = 0xEE;

bool ReplyUntouched(const FormRig& rig) {
  return std::all_of(rig.form.Reply.begin(), rig.form.Reply.end(), [](std::uint8_t b) { return b == kUntouched; });
}

struct Situation {
  const char* name;
  std::function<void(FormRig&)> arrange;
  QString fetchText;    // the status bar after the fetch
  QString stayingText;  // the status bar after the request, until the next tick
  bool statusDisplayRuns;
  int searches;     // device lists the link takes during the tick
  int reportsSent;  // output reports that reach the adapter
};

TEST(PollingCycle, EachSituationOfTheLink) {
  const std::vector<Situation> situations = {
      {"no adapter", [](FormRig&) {}, kNoAdapter, kNoAdapter, false, 2, 0},
      {"no adapter, for a while", [](FormRig& r) { r.Ticks(3); }, kNoAdapter, kNoAdapter, false, 2, 0},
      {"first tick with the adapter plugged in", [](FormRig& r) { r.AddAdapter(); }, kFound, kReceived, false, 1, 1},
      {"steady polling",
       [](FormRig& r) {
         r.AddAdapter();
         r.Ticks(2);
       },
       kReceived, kReceived, true, 0, 2},
      {"unplugged since the last tick",
       [](FormRig& r) {
         r.AddAdapter();
         r.Ticks(2);
         r.bus.Unplug(sim::kAdapterPath);
       },
       kNoAdapter, kNoAdapter, false, 2, 0},
      {"plugged in again",
       [](FormRig& r) {
         r.AddAdapter();
         r.Ticks(2);
         r.bus.Unplug(sim::kAdapterPath);
         r.Ticks(2);
         r.bus.PlugIn(sim::kAdapterPath);
       },
       kFound, kReceived, false, 1, 1},
      {"the tick after plugging in again",
       [](FormRig& r) {
         r.AddAdapter();
         r.Ticks(2);
         r.bus.Unplug(sim::kAdapterPath);
         r.Ticks(1);
         r.bus.PlugIn(sim::kAdapterPath);
         r.Ticks(1);
       },
       kReceived, kReceived, true, 0, 2},
      {"send succeeds but receive fails",
       [](FormRig& r) {
         r.AddAdapter();
         r.Ticks(2);
         r.bus.Faults(sim::kAdapterPath).readFails = true;
       },
       kReadError, kReadError, false, 0, 2},
  };

  for (const Situation& situation : situations) {
    SCOPED_TRACE(situation.name);
    auto rig = std::make_unique<FormRig>();
    situation.arrange(*rig);
    rig->form.Reply.fill(kUntouched);
    const int listsBefore = rig->bus.ListCount();
    rig->bus.ClearTrace();
    rig->form.SetStatusText(QStringLiteral("before the tick"));
    QSignalSpy shown(rig->form.StatusBar, &QStatusBar::messageChanged);

    rig->form.USBTimerTimer();

    // The status bar is set after each transaction; a repeated text shows once.
    QStringList expectedShown{situation.fetchText};
    if (situation.stayingText != situation.fetchText) expectedShown << situation.stayingText;
    QStringList actualShown;
    for (const auto& signal : shown) actualShown << signal.at(0).toString();
    EXPECT_EQ(actualShown, expectedShown);
    EXPECT_EQ(rig->form.StatusText(), situation.stayingText);
    EXPECT_EQ(!ReplyUntouched(*rig), situation.statusDisplayRuns);
    EXPECT_EQ(rig->bus.ListCount() - listsBefore, situation.searches);
    EXPECT_EQ(static_cast<int>(rig->bus.Trace().size()), situation.reportsSent);
  }
}

std::array<std::uint8_t, 64> Payload(std::initializer_list<std::uint8_t> head) {
  std::array<std::uint8_t, 64> payload{};
  std::copy(head.begin(), head.end(), payload.begin());
  return payload;
}

// Another program (here a second link on the same bus) holds the adapter: the
// window says so like an adapter it cannot open, sends nothing, and takes the
// adapter up once the other program lets go.
TEST(PollingCycle, AdapterInUseByAnotherProgramIsShownAndPollingGoesOn) {
  FormRig rig;
  rig.AddAdapter();
  auto otherProgram = std::make_unique<USB>(rig.bus);
  ASSERT_FALSE(otherProgram->Transact());
  ASSERT_TRUE(otherProgram->AdapterConnected());

  for (int tick = 0; tick < 3; ++tick) {
    const int listsBefore = rig.bus.ListCount();
    rig.form.USBTimerTimer();
    EXPECT_EQ(rig.form.StatusText(), QStringLiteral("N-ORBE QL5 USB Adapter in use by another program"));
    EXPECT_EQ(rig.bus.ListCount() - listsBefore, 2);  // each transaction searches again
  }
  EXPECT_EQ(rig.bus.OpenHandles(sim::kAdapterPath), 1);  // the other program's only: the window sent nothing
  EXPECT_TRUE(rig.form.USBTimer->isActive());

  otherProgram.reset();
  rig.form.USBTimerTimer();
  EXPECT_EQ(rig.form.StatusText(), kReceived);
  rig.form.USBTimerTimer();
  EXPECT_FALSE(ui::CellString(*rig.form.StateStringGrid, 1, 0).empty());  // the status table fills again
}

TEST(PollingCycle, SteadyTickSendsFetchThenStatusRequestWithBytesSixOnZero) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(2);
  rig.bus.ClearTrace();

  rig.form.USBTimerTimer();

  const auto& trace = rig.bus.Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].report[0], 0) << "report ID";
  EXPECT_EQ(trace[1].report[0], 0) << "report ID";
  const auto fetch = Payload({0x03, 0x04, 0xAA, 0xFF, 0xFF, 0xAA});
  const auto request = Payload({0x01, 0x04, 0xAA, 0xFF, 0xFF, 0xAA});
  EXPECT_TRUE(std::equal(fetch.begin(), fetch.end(), trace[0].Payload().begin()));
  EXPECT_TRUE(std::equal(request.begin(), request.end(), trace[1].Payload().begin()));
}

TEST(PollingCycle, StatusDisplayGetsTheFetchReplyNotTheRequestAcknowledgement) {
  FormRig rig;
  std::vector<std::pair<std::uint8_t, sim::Payload>> answers;  // command byte 0, reply
  sim::Responder controller = sim::MakeResponder(rig.controller);
  rig.AddAdapter([&](std::span<const std::uint8_t, 64> command) {
    auto reply = controller(command);
    if (reply) answers.emplace_back(command[0], *reply);
    return reply;
  });
  rig.Ticks(2);
  answers.clear();

  rig.form.USBTimerTimer();

  ASSERT_EQ(answers.size(), 2u);
  ASSERT_EQ(answers[0].first, 0x03);
  ASSERT_NE(answers[0].second, answers[1].second) << "the two replies must differ for this test to tell";
  EXPECT_EQ(rig.form.Reply, answers[0].second);
}

TEST(PollingCycle, StartingTheWindowSendsNothingAndOpensNothing) {
  FormRig rig;
  rig.AddAdapter();
  EXPECT_EQ(rig.bus.ListCount(), 0);
  EXPECT_TRUE(rig.bus.Trace().empty());
  EXPECT_EQ(rig.bus.OpenHandles(sim::kAdapterPath), 0);
  EXPECT_TRUE(rig.form.StatusText().isEmpty());
}

TEST(PollingCycle, TimerTicksEveryIntervalFromCreation) {
  FormRig rig;
  EXPECT_TRUE(rig.form.USBTimer->isActive());
  EXPECT_FALSE(rig.form.USBTimer->isSingleShot());
  EXPECT_EQ(rig.form.USBTimer->intervalAsDuration(), std::chrono::milliseconds(800));
}

TEST(PollingCycle, ErrorInATickIsReportedAndPollingGoesOn) {
  FormRig rig;
  rig.AddAdapter([](std::span<const std::uint8_t, 64>) -> std::optional<sim::Payload> {
    throw std::overflow_error("Floating point overflow");
  });
  rig.form.USBTimer->start(0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.reportedErrors.empty(); }, 2000));

  EXPECT_EQ(rig.reportedErrors.front(), "Floating point overflow");
  EXPECT_TRUE(rig.form.USBTimer->isActive());
  rig.form.USBTimer->stop();
}

}  // namespace
}  // namespace uitest
