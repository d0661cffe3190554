// The chart's event markers without pixels: where each event lands on the
// axis, which the pointer names, the list kept in time order across a
// stepped clock, and what the read-out says at a warning or fault.

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QtTest/QTest>
#include <QPainter>

#include "events/event_log_fixture.h"
#include "model/journal/journal.h"
#include "sim/controller_model.h"
#include "ui/chart/chart_events.h"
#include "ui/chart/chart_panes.h"
#include "ui/chart/history_chart.h"
#include "ui/feedback_colours.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using model::JournalEvent;
using ui::ChartEvent;

const model::WallTime kFrom{std::chrono::milliseconds{1'798'761'600'000}};

ChartEvent At(model::WallTime time, JournalEvent kind = JournalEvent::SettingsRead) {
  ChartEvent event;
  event.time = time;
  event.kind = kind;
  return event;
}

TEST(ChartEvents, MarkersLandOnTheirColumnAndOnlyInsideThePlot) {
  const QRect plot(60, 26, 100, 300);  // 100 columns of 1 s from kFrom
  ui::ChartEvents events;
  struct Case {
    std::chrono::milliseconds at;
    int x;  // -1: no marker
  };
  const Case cases[] = {{-1ms, -1},          {0ms, -1},  // before the view; on the first column (a frame)
                        {1000ms, 61},        {1999ms, 61}, {50'500ms, 110},
                        {98'999ms, 158},     {99'000ms, -1},  // the last column: a frame
                        {100'000ms, -1}};                     // past the view
  for (const Case& c : cases) events.Add(At(kFrom + c.at));
  const auto markers = ui::EventMarkers(events, plot, kFrom, 1000);
  std::vector<int> xs;
  for (const auto& m : markers) xs.push_back(m.x);
  std::vector<int> expected;
  for (const Case& c : cases) {
    if (c.x >= 0) expected.push_back(c.x);
  }
  EXPECT_EQ(xs, expected);
  for (const auto& m : markers) {
    const QRect r = ui::EventMarkerRect(plot, m.x);
    EXPECT_EQ(r.center().x(), m.x);
    EXPECT_EQ(r.bottom(), plot.bottom() - 1) << "standing on the axis, not over the frame";
    EXPECT_GE(r.top(), plot.top());
  }
}

TEST(ChartEvents, KeptInTimeOrderAndShiftedWithTheClock) {
  ui::ChartEvents events;
  events.Add(At(kFrom + 3s, JournalEvent::FaultBegan));
  events.Add(At(kFrom + 1s, JournalEvent::WarningBegan));  // late, goes into its place
  events.AddAll({At(kFrom + 2s, JournalEvent::AdapterLost), At(kFrom, JournalEvent::ProgramStarted)});
  std::vector<JournalEvent> kinds;
  for (const ChartEvent& e : events.All()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector{JournalEvent::ProgramStarted, JournalEvent::WarningBegan, JournalEvent::AdapterLost,
                                JournalEvent::FaultBegan}));
  EXPECT_EQ(events.Within(kFrom + 1s, kFrom + 3s), (std::pair<std::size_t, std::size_t>{1, 3}));
  events.Shift(-1h);
  EXPECT_EQ(events.All().front().time, kFrom - 1h);
  EXPECT_EQ(events.Within(kFrom + 1s, kFrom + 3s), (std::pair<std::size_t, std::size_t>{4, 4}));
}

TEST(ChartEvents, ThePointerNamesTheNearestMarkersWithinReach) {
  const std::vector<ui::EventMarker> markers = {{0, 100}, {1, 103}, {2, 110}};
  EXPECT_EQ(ui::EventsNear(markers, 102), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(ui::EventsNear(markers, 100 - ui::kEventHoverReach), (std::vector<std::size_t>{0}));
  EXPECT_TRUE(ui::EventsNear(markers, 100 - ui::kEventHoverReach - 1).empty());
  EXPECT_EQ(ui::EventsNear(markers, 107), (std::vector<std::size_t>{2, 1}));
}

TEST(ChartEvents, ReadOutAtAWarningTellsTheCellsAndTheThresholdOfTheLastRead) {
  protocol::TStatusBlock block{};
  protocol::WriteSingle(block.bytes, protocol::TStatusBlock::kHighestCellVoltage, 3.612f);
  protocol::WriteSingle(block.bytes, protocol::TStatusBlock::kLowestCellVoltage, 3.15f);
  block.bytes[protocol::TStatusBlock::kHighestCell] = 2;
  block.bytes[protocol::TStatusBlock::kLowestCell] = 4;
  EventLog log;  // its settings: warning at 3.5 V and 40 degrees, fault at 3.6 V and 50
  ChartEvent warning = At(kFrom, JournalEvent::WarningBegan);
  warning.detail = R"({"state_flags":2})";
  warning.sample = block;
  warning.settings = log.settings;
  const QString text = ui::EventReadOut(warning, ',').join(QLatin1Char('\n'));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Warning began at "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("state_flags: 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Highest: cell #2 at 3,612 V"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Lowest: cell #4 at 3,150 V")));
  EXPECT_TRUE(text.contains(QStringLiteral("Warning Cell Voltage: 3,500 V, Warning Battery Temperature: 40")));

  ChartEvent fault = warning;
  fault.kind = JournalEvent::FaultEnded;
  EXPECT_TRUE(ui::EventReadOut(fault, '.').join('\n').contains(QStringLiteral("Fault Cell Voltage: 3.600 V")));

  ChartEvent unknown = At(kFrom, JournalEvent::FaultBegan);  // nothing logged before it
  const QString bare = ui::EventReadOut(unknown, '.').join('\n');
  EXPECT_TRUE(bare.contains(QStringLiteral("No reply logged before it")));
  EXPECT_TRUE(bare.contains(QStringLiteral("No settings read logged before it")));
  // Other kinds name themselves and their detail only.
  ChartEvent stepped = At(kFrom, JournalEvent::ClockStepped);
  stepped.detail = R"({"step_ms":-3600000})";
  EXPECT_EQ(ui::EventReadOut(stepped, '.').size(), 2);
  EXPECT_EQ(ui::EventDetailText(stepped.detail), QStringLiteral("step_ms: -3600000"));
  EXPECT_EQ(ui::EventDetailText("{}"), QString());
  EXPECT_EQ(ui::EventDetailText("not json"), QStringLiteral("not json"));
}

// The union of the regions that paint events repaint.
class PaintedRegion final : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

TEST(ChartEvents, ANewEventRepaintsItsMarkerAloneAndAPollDrawsTheMarkersOfItsColumns) {
  ui::HistoryChart chart(ChartServices(), nullptr);
  chart.resize(1200, 500);
  chart.SetSpan(10min);
  // One block all along: flat lines, so that a poll repaints only the rows
  // around them, well above the plot's bottom edge.
  sim::ControllerModel controller{3};
  controller.Step();
  const auto block = controller.CurrentStatus();
  model::WallTime t = kFrom;
  auto poll = [&] {
    t += 800ms;
    chart.Record(model::PollTime::OnOneClock(t), &block);
    QCoreApplication::processEvents();
  };
  // More than the span: the view follows the newest at the right edge.
  for (int i = 0; i < 800; ++i) poll();
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  poll();
  PaintedRegion region;
  chart.installEventFilter(&region);

  // Logged in view: its marker is all that is painted.
  chart.AddEvent(At(t - 20s, JournalEvent::WarningBegan));
  QCoreApplication::processEvents();
  ASSERT_EQ(chart.Markers().size(), 1u);
  const QRect first = ui::EventMarkerRect(chart.PlotRect(), chart.Markers()[0].x);
  EXPECT_EQ(region.painted.boundingRect(), first);

  // Logged in the plot's last column, under the frames: the poll that brings
  // its column into view draws it whole, however few rows its lines reach.
  chart.AddEvent(At(chart.ViewTo() - 1ms, JournalEvent::FaultBegan));
  ASSERT_EQ(chart.Markers().size(), 1u);
  bool came = false;
  for (int i = 0; i < 5 && !came; ++i) {
    region.painted = QRegion();
    poll();
    came = chart.Markers().size() == 2;
  }
  ASSERT_TRUE(came);
  const QRect second = ui::EventMarkerRect(chart.PlotRect(), chart.Markers()[1].x);
  EXPECT_EQ(region.painted.intersected(second), QRegion(second)) << "the poll that drew its column drew it whole";
}

TEST(ChartEvents, EveryKindOfTheLogLandsAtItsTimeAndIsDrawnThere) {
  EventLog log;
  ui::HistoryChart chart(ChartServices(), nullptr);
  chart.resize(1900, 692);
  for (std::size_t k = 0; k < log.before.size(); ++k) {
    chart.Record(model::PollTime::OnOneClock(log.polledAt[k]), &log.before[k]);
  }
  chart.Record(model::PollTime::OnOneClock(log.eventAt.back() + 30s), &log.before.back());
  chart.AddLoggedEvents(log.Read());
  ASSERT_EQ(chart.Events().All().size(), static_cast<std::size_t>(model::kJournalEventCount));
  chart.SetSpan(1h);
  const auto markers = chart.Markers();
  ASSERT_EQ(markers.size(), static_cast<std::size_t>(model::kJournalEventCount));
  const QRect plot = chart.PlotRect();
  const long long columnMs = (chart.ViewTo() - chart.ViewFrom()).count() / plot.width();
  for (std::size_t k = 0; k < markers.size(); ++k) {
    const ChartEvent& event = chart.Events().All()[markers[k].index];
    EXPECT_EQ(event.kind, static_cast<JournalEvent>(k));
    EXPECT_EQ(event.time, log.eventAt[k]);
    EXPECT_EQ(markers[k].x, plot.left() + (log.eventAt[k] - chart.ViewFrom()).count() / columnMs) << k;
    ASSERT_TRUE(event.sample);
    EXPECT_EQ(event.sample->bytes, log.before[k].bytes);
    EXPECT_EQ(event.sampleTime, log.polledAt[k]);
    ASSERT_TRUE(event.settings);
    EXPECT_EQ(event.settings->bytes, log.settings.bytes);
    // The pointer at its marker names it first.
    ASSERT_FALSE(chart.EventsNear(markers[k].x).empty());
    EXPECT_EQ(chart.EventsNear(markers[k].x).front(), markers[k].index);
  }
  // The fault's marker in the fault's colour, just above the axis.
  QImage image(chart.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  chart.Render(painter);
  painter.end();
  const auto fault = static_cast<std::size_t>(JournalEvent::FaultBegan);
  EXPECT_EQ(image.pixelColor(markers[fault].x, plot.bottom() - 2), ui::ErrorColour(chart.palette()));
}

}  // namespace
}  // namespace uitest
