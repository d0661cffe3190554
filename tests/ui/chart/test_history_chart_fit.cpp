// The chart's view fitted to the samples until they fill the span: the
// oldest at the left edge, the columns widening in steps, and between steps
// a poll repaints only its own columns. Warning periods shaded as one band
// when zoomed in, and the pauses of a settings read or write shown as such.

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "protocol/byte_fields.h"
#include "ui/chart/history_chart.h"

namespace {

using namespace std::chrono_literals;
using model::Hole;
using protocol::TStatusBlock;

const model::WallTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

TStatusBlock Block(float cell1, std::uint8_t flags = 0) {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, cell1);
  for (std::size_t k = 1; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.61f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 14.4f);
  b.bytes[TStatusBlock::kTemperature] = 25;
  b.bytes[TStatusBlock::kStateFlags] = flags;
  return b;
}

struct Rig {
  model::WallTime now = kStart;
  ui::HistoryChart chart{{.separator = [] { return '.'; },
                          .now = [this] { return model::PollTime::OnOneClock(now); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {}},
                         nullptr};
  explicit Rig(QSize size = {600, 300}) { chart.resize(size); }

  void Poll(float cell1 = 3.6f, std::uint8_t flags = 0) {
    const TStatusBlock b = Block(cell1, flags);
    chart.Record(&b);
    now += 800ms;
  }
  void Polls(std::chrono::milliseconds span) {
    for (const model::WallTime end = now + span; now < end;) {
      Poll(3.6f + 0.02f * std::sin(static_cast<float>((now - kStart).count()) * 1e-4f));
    }
  }
  long long ColumnMs() const { return (chart.ViewTo() - chart.ViewFrom()).count() / chart.PlotRect().width(); }
};

struct FitCase {
  const char* name;
  std::chrono::milliseconds span;
  std::chrono::milliseconds held;
  bool fitted;  // the samples fall short of the span
};

class ChartFit : public testing::TestWithParam<FitCase> {};

// Fitted: the oldest sample in the plot's second column, the newest before
// the last, the samples across three quarters of the plot at least. Full: the span
// chosen, the newest at the right edge.
TEST_P(ChartFit, FitsTheSamplesUntilTheyFillTheSpan) {
  const FitCase& c = GetParam();
  Rig rig;
  rig.chart.SetSpan(c.span);
  rig.Polls(c.held);
  const model::History& h = rig.chart.History();
  const long long w = rig.ColumnMs();
  const int width = rig.chart.PlotRect().width();
  ASSERT_EQ(rig.chart.ViewTo() - rig.chart.ViewFrom(), std::chrono::milliseconds{w * width});
  const model::WallTime lastColumn = rig.chart.ViewTo() - std::chrono::milliseconds{w};
  EXPECT_LT(h.Newest(), lastColumn) << "the newest before the last column";
  // Across three quarters of the plot at least, once they outlast the shortest span.
  if (c.held >= 10s) {
    EXPECT_GE(h.Newest(), lastColumn - std::chrono::milliseconds{(c.fitted ? width / 4 : 1) * w});
  }
  if (c.fitted) {
    EXPECT_GE(h.Oldest(), rig.chart.ViewFrom() + std::chrono::milliseconds{w});
    EXPECT_LT(h.Oldest(), rig.chart.ViewFrom() + std::chrono::milliseconds{2 * w});
  } else {
    EXPECT_EQ(w, (c.span.count() + width - 1) / width);
    EXPECT_LT(h.Oldest(), rig.chart.ViewFrom());
  }
}

INSTANTIATE_TEST_SUITE_P(Spans, ChartFit,
                         testing::Values(FitCase{"OneHourAfterFiveMinutes", 1h, 5min, true},
                                         FitCase{"OneHourAfterTwoSeconds", 1h, 2s, true},
                                         FitCase{"OneHourAfterFiftyNineMinutes", 1h, 59min, true},
                                         FitCase{"OneHourAfterTwoHours", 1h, 2h, false},
                                         FitCase{"TenMinutesAfterAMinute", 10min, 1min, true},
                                         FitCase{"AllAfterThreeHours", ui::HistoryChart::kAll, 3h, true},
                                         FitCase{"AllAfterTenSeconds", ui::HistoryChart::kAll, 10s, true}),
                         [](const auto& info) { return info.param.name; });

// Sums what the paint events that reach a widget repaint.
class RepaintWatch final : public QObject {
 public:
  explicit RepaintWatch(QRect whole) : whole_(whole) {}
  int paints = 0;
  int whole = 0;  // those that repainted the whole plot

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      if ((QRegion(whole_) - static_cast<QPaintEvent*>(event)->region()).isEmpty()) ++whole;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QRect whole_;
};

// Pixels on screen that differ from the chart drawn whole, the span buttons
// left out, from column `fromX` on.
int DifferingFromTheChartDrawnWhole(ui::HistoryChart& chart, int fromX = 0) {
  const QImage shown = chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  QImage whole(chart.size(), QImage::Format_RGB32);
  {
    QPainter painter(&whole);
    chart.Render(painter);
  }
  if (whole.size() != shown.size()) return -1;
  QRegion buttons;
  for (const QWidget* child : chart.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) buttons += child->geometry();
  }
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      differing += x >= fromX && shown.pixel(x, y) != whole.pixel(x, y) && !buttons.contains(QPoint(x, y)) ? 1 : 0;
    }
  }

  return differing;
}

// From the first poll until the span is full and on: the whole plot is
// repainted only when the fit steps (a few times, not at every poll), the
// view otherwise stays or moves on by whole columns, and the screen equals
// the chart drawn afresh.
TEST(ChartFitSteps, RepaintsTheWholePlotOnlyWhenTheFitSteps) {
  Rig rig;
  rig.chart.SetSpan(10min);
  rig.chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.chart));
  RepaintWatch watch(rig.chart.PlotRect());
  rig.chart.installEventFilter(&watch);
  std::set<long long> steps;
  int polls = 0;
  long long columnMs = 0;
  model::WallTime from{};
  for (; rig.now < kStart + 12min; ++polls) {
    rig.Poll(polls == 400 ? 3.9f : 3.6f + 0.03f * std::sin(static_cast<float>(polls) * 0.02f));
    QCoreApplication::processEvents();
    const long long w = rig.ColumnMs();
    if (w == columnMs && polls > 0) {
      const long long moved = (rig.chart.ViewFrom() - from).count();
      EXPECT_TRUE(moved >= 0 && moved % w == 0) << "poll " << polls << " moved the view by " << moved << " ms";
    } else {
      EXPECT_GT(w, columnMs) << "poll " << polls;
    }
    steps.insert(w);
    columnMs = w;
    from = rig.chart.ViewFrom();
  }
  EXPECT_EQ(columnMs, (10 * 60 * 1000 + rig.chart.PlotRect().width() - 1) / rig.chart.PlotRect().width())
      << "the span is full at the end";
  EXPECT_LE(steps.size(), 24u);
  // The first poll and the scale's change draw everything too.
  EXPECT_LE(watch.whole, static_cast<int>(steps.size()) + 3) << "of " << watch.paints << " paints";
  EXPECT_EQ(0, DifferingFromTheChartDrawnWhole(rig.chart));
}

// A drag on a fitted view pans it from where it is, at the span it shows.
TEST(ChartFitPan, ADragPansTheFittedViewWithoutAJump) {
  Rig rig;
  rig.chart.SetSpan(1h);
  rig.Polls(5min);
  const auto from = rig.chart.ViewFrom();
  const auto to = rig.chart.ViewTo();
  const QPoint start = rig.chart.PlotRect().center();
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, rig.chart.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&rig.chart, &event);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(20, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::NoButton);
  EXPECT_FALSE(rig.chart.Following());
  EXPECT_EQ(to - from, rig.chart.ViewTo() - rig.chart.ViewFrom()) << "the span it showed";
  const auto moved = from - rig.chart.ViewFrom();
  EXPECT_GT(moved, (to - from) * 19 / rig.chart.PlotRect().width());
  EXPECT_LT(moved, (to - from) * 21 / rig.chart.PlotRect().width());
}

// A row of the battery pane, below its line, where columns `plain` and
// `shaded` differ (a row of the value grid would show the grid in both).
int RowTellingApart(Rig& rig, const QImage& image, int plain, int shaded) {
  const QRect pane = rig.chart.PaneRect(ui::HistoryChart::Pane::Battery);
  for (int y = pane.bottom() - 2; y > pane.bottom() - 14; --y) {
    if (image.pixel(plain, y) != image.pixel(shaded, y)) return y;
  }
  return -1;
}

QImage Drawn(ui::HistoryChart& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  chart.Render(painter);
  return image;
}

// Zoomed in so far that polls lie columns apart, a warning is one band from
// its first poll to its last, on screen after the polls as drawn afresh.
TEST(ChartShades, AWarningZoomedInIsOneBandFromItsFirstPollToItsLast) {
  Rig rig;
  rig.chart.SetSpan(1h);
  rig.Polls(2min);
  rig.chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.chart));
  // Ten seconds across the plot; the polls come on while it follows.
  QWheelEvent zoom(QPointF(rig.chart.PlotRect().right() - 1, rig.chart.PlotRect().center().y()), QPointF(),
                   QPoint(), QPoint(0, 120 * 40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&rig.chart, &zoom);
  rig.chart.FollowNewest();
  ASSERT_LT(rig.ColumnMs(), 100);
  QCoreApplication::processEvents();
  const model::WallTime first = rig.now;
  for (int i = 0; i < 5; ++i) {
    rig.Poll(3.6f, protocol::TStatusBlock::kWarningBit);
    QCoreApplication::processEvents();
  }
  const model::WallTime last = rig.now - 800ms;
  rig.Poll();
  QCoreApplication::processEvents();
  const QRect plot = rig.chart.PlotRect();
  const long long w = rig.ColumnMs();
  auto x = [&](model::WallTime t) { return plot.left() + static_cast<int>((t - rig.chart.ViewFrom()).count() / w); };
  // Right of the first poll in view: left of it the screen keeps the line
  // from a poll that the view moved past, which a chart drawn afresh leaves out.
  ASSERT_EQ(0, DifferingFromTheChartDrawnWhole(rig.chart, x(first - 800ms)));

  const QImage image = Drawn(rig.chart);
  const int y = RowTellingApart(rig, image, x(first) - 5, x(first) + 5);
  ASSERT_GE(y, 0);
  const QRgb background = image.pixel(x(first) - 5, y);
  for (int column = x(first); column <= x(last); ++column) {
    ASSERT_NE(background, image.pixel(column, y)) << "column " << column - x(first) << " of the period";
  }
  int after = 0;
  for (int column = x(last) + 1; column <= x(last) + 10; ++column) after += image.pixel(column, y) == background;
  EXPECT_GE(after, 9) << "it ends at its last poll";
}

// A settings read or write pauses the polls: the time between is drawn as
// the pause, not as a line joining the polls either side.
TEST(ChartPause, APauseForTheSettingsIsNotJoinedAndDrawnAsOne) {
  for (const Hole kind : {Hole::SettingsRead, Hole::SettingsWrite}) {
    Rig rig;
    rig.chart.SetSpan(10min);
    rig.Polls(1min);
    const model::WallTime before = rig.now - 800ms;
    rig.chart.PausePolls(kind);
    rig.now += 12s;  // the read-back of a write included
    const model::WallTime after = rig.now;
    rig.Poll(3.7f);  // the calibration's step
    rig.Polls(10s);

    model::ColumnView v;
    const auto columns = static_cast<std::size_t>((after - before).count() / 100);
    rig.chart.History().Decimate(before, after + 100ms, columns + 1, v);
    EXPECT_EQ(1, v.filled[0]);
    EXPECT_EQ(1, v.filled[columns]);
    EXPECT_EQ(0, v.joined[columns]) << "nothing joins the polls across the pause";
    for (std::size_t c = 1; c < columns; ++c) {
      ASSERT_EQ(kind, v.absent[c]) << "column " << c;
      ASSERT_EQ(0, v.filled[c]);
    }
    // On the plot the pause has a colour of its own, not the pane's
    // background either side, nor the shade of polls without a reply.
    for (int i = 0; i < 7; ++i) {
      rig.chart.Record(nullptr);
      rig.now += 800ms;
    }
    rig.Poll();
    const QImage image = Drawn(rig.chart);
    const QRect plot = rig.chart.PlotRect();
    const long long w = rig.ColumnMs();
    auto x = [&](model::WallTime t) {
      return plot.left() + static_cast<int>((t - rig.chart.ViewFrom()).count() / w);
    };
    const int middle = x(before + 6s);
    const int y = RowTellingApart(rig, image, x(before - 3s), middle);
    ASSERT_GE(y, 0);
    const QRgb pause = image.pixel(middle, y);
    EXPECT_EQ(image.pixel(x(before - 3s), y), image.pixel(x(after + 3s), y)) << "the background either side";
    EXPECT_NE(image.pixel(x(rig.now - 3s), y), pause) << "polls without a reply";
    EXPECT_NE(image.pixel(x(rig.now - 3s), y), image.pixel(x(before - 3s), y));
  }
}

}  // namespace
