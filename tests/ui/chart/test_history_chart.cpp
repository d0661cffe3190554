// The history chart: hidden and unpainted at the design size, at most one
// repaint per poll when maximized; every spike and dip drawn on the pixels;
// saving and clearing through its menu's actions.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QStatusBar>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "file_size_limit.h"
#include "form_fixture.h"
#include "model/status/status_record.h"
#include "protocol/byte_fields.h"
#include "sim/charge_cycle.h"
#include "sim/controller_model.h"
#include "ui/chart/history_chart.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using protocol::TStatusBlock;

// Counts the paint events that reach one widget.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

TEST(HistoryChart, HiddenAndUnpaintedAtDesignSizeOnePaintPerPollMaximized) {
  FormRig rig;
  rig.AddAdapter();
  rig.form.USBTimer->stop();
  rig.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  PaintCounter counter;
  rig.form.Chart->installEventFilter(&counter);
  for (int i = 0; i < 5; ++i) {
    rig.Ticks(1);
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(rig.form.Chart->isVisible());
  EXPECT_EQ(0, counter.paints);
  EXPECT_FALSE(rig.form.Chart->History().Empty()) << "the history is kept all the same";

  rig.form.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.Chart->isVisible(); }, 1000));
  QTest::qWait(50);
  counter.paints = 0;
  constexpr int kPolls = 4;
  for (int i = 0; i < kPolls; ++i) {
    rig.Ticks(1);
    QCoreApplication::processEvents();
  }
  EXPECT_GE(counter.paints, 1);
  EXPECT_LE(counter.paints, kPolls);
  // Nothing of the chart takes the focus, so the Tab cycle stays the window's own.
  EXPECT_EQ(Qt::NoFocus, rig.form.Chart->focusPolicy());
  for (const QToolButton* button : rig.form.Chart->findChildren<QToolButton*>()) {
    EXPECT_EQ(Qt::NoFocus, button->focusPolicy());
  }
  // Below both groups, above the status bar.
  EXPECT_GT(rig.form.Chart->geometry().top(), rig.form.GroupBox2->geometry().bottom());
  EXPECT_LT(rig.form.Chart->geometry().bottom(), rig.form.StatusBar->geometry().top());
}

// "Read Settings" and "Write Settings" stop the polls for their exchange:
// the chart holds that time as a pause of the one or the other, with no
// line joining the polls either side.
TEST(HistoryChart, TheSettingsExchangesAreHeldAsPausesOfTheirKind) {
  FormRig rig;
  rig.AddAdapter();
  rig.form.USBTimer->stop();
  rig.answerYes = true;
  rig.Ticks(3);
  rig.form.ReadSettingsButton->click();
  rig.Ticks(3);
  rig.form.WriteSettingsButton->click();
  rig.Ticks(3);
  const model::History& h = rig.form.Chart->History();
  model::ColumnView v;
  constexpr std::size_t kColumns = 4000;
  h.Decimate(h.Oldest(), h.Newest() + 1ms, kColumns, v);
  std::vector<model::Hole> pauses;
  for (std::size_t c = 0; c < kColumns; ++c) {
    if (v.absent[c] != model::Hole::None && (pauses.empty() || pauses.back() != v.absent[c])) {
      pauses.push_back(v.absent[c]);
    }
  }
  EXPECT_EQ(pauses, (std::vector<model::Hole>{model::Hole::SettingsRead, model::Hole::SettingsWrite}));
  int joinedAcross = 0;
  for (std::size_t c = 1; c < kColumns; ++c) {
    if (v.filled[c] && v.joined[c] && v.absent[c - 1] != model::Hole::None) ++joinedAcross;
  }
  EXPECT_EQ(0, joinedAcross);
}

// A chart of its own, on a time that the test moves.
struct ChartRig {
  model::WallTime now{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answerYes = false;
  ui::HistoryChart chart{{.separator = [] { return ','; },
                          .now = [this] { return model::PollTime::OnOneClock(now); },
                          .askQuestion =
                              [this](std::string_view q) {
                                questions.emplace_back(q);
                                return answerYes;
                              },
                          .showMessage = [this](std::string_view m) { messages.emplace_back(m); }},
                         nullptr};

  void Poll(float cell1) {
    TStatusBlock b;
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, cell1);
    for (std::size_t k = 1; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.61f);
    protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 14.4f);
    b.bytes[TStatusBlock::kTemperature] = 25;
    chart.Record(&b);
    now += 800ms;
  }
};

struct PixelCase {
  const char* name;
  int width;
  std::chrono::milliseconds span;
  std::size_t spikeAt;  // a spike there, a dip three samples later
};

class HistoryChartPixels : public testing::TestWithParam<PixelCase> {};

// The spike and the dip of one sample each reach the top and the bottom of
// the cells pane in the cell's colour, at every width and span.
TEST_P(HistoryChartPixels, SpikeAndDipReachTheirPixels) {
  const PixelCase& c = GetParam();
  ChartRig rig;
  rig.chart.resize(c.width, 500);
  constexpr std::size_t kSamples = 9000;  // two hours
  model::WallTime spikeTime{};
  model::WallTime dipTime{};
  for (std::size_t i = 0; i < kSamples; ++i) {
    if (i == c.spikeAt) spikeTime = rig.now;
    if (i == c.spikeAt + 3) dipTime = rig.now;
    const float value = i == c.spikeAt ? 3.90f : i == c.spikeAt + 3 ? 3.30f : 3.60f + 0.002f * std::sin(i * 0.05f);
    rig.Poll(value);
  }
  rig.chart.SetSpan(c.span);
  QImage image(rig.chart.size(), QImage::Format_ARGB32);
  rig.chart.render(&image);

  const QRect pane = rig.chart.PaneRect(ui::HistoryChart::Pane::Cells);
  const QRect plot = rig.chart.PlotRect();
  const auto span = rig.chart.ViewTo() - rig.chart.ViewFrom();
  const QRgb cell1 = ui::HistoryChart::CellColour(1).rgb();
  // The rows in cell 1's colour around the column of `time`: top and bottom.
  auto reach = [&](model::WallTime time) {
    const int column = static_cast<int>((time - rig.chart.ViewFrom()) * plot.width() / span);
    std::pair<int, int> rows{pane.bottom(), pane.top()};
    for (int x = plot.left() + column - 1; x <= plot.left() + column + 1; ++x) {
      for (int y = pane.top(); y <= pane.bottom(); ++y) {
        if (image.pixel(x, y) != cell1) continue;
        rows.first = std::min(rows.first, y);
        rows.second = std::max(rows.second, y);
      }
    }
    return rows;
  };
  EXPECT_LT(reach(spikeTime).first, pane.top() + pane.height() / 6) << "the spike";
  EXPECT_GT(reach(dipTime).second, pane.bottom() - pane.height() / 6) << "the dip";
  // The scale is the extremes' own: the other cells, at 3.61 V, lie near the
  // middle, at the newest sample as anywhere.
  const int newest = plot.left() + static_cast<int>((rig.chart.History().Newest() - rig.chart.ViewFrom()) *
                                                    plot.width() / span);
  int steady = -1;
  for (int y = pane.top(); y <= pane.bottom() && steady < 0; ++y) {
    if (image.pixel(newest, y) == ui::HistoryChart::CellColour(4).rgb()) steady = y;
  }
  EXPECT_NEAR(pane.center().y(), steady, pane.height() / 8);
}

INSTANTIATE_TEST_SUITE_P(Widths, HistoryChartPixels,
                         testing::Values(PixelCase{"Narrow_All", 420, ui::HistoryChart::kAll, 4000},
                                         PixelCase{"Wide_All", 1920, ui::HistoryChart::kAll, 120},
                                         PixelCase{"Wide_TenMinutes", 1920, 10min, 8800},
                                         PixelCase{"Middle_OneHour", 1000, 1h, 6000}),
                         [](const auto& info) { return info.param.name; });

// The newest sample shows, not under the panes' frames: a spike polled last
// reaches the top of the cells pane at the right end of a full span, and
// where the samples end in a view fitted to fewer than the span.
TEST(HistoryChart, ShowsTheNewestSample) {
  for (const auto& [span, polls] : {std::pair{std::chrono::minutes{10}, 800}, std::pair{std::chrono::minutes{10}, 100},
                                   std::pair{std::chrono::minutes{24 * 60}, 100}}) {
    ChartRig rig;
    rig.chart.resize(800, 400);
    rig.chart.SetSpan(span);
    for (int i = 0; i < polls; ++i) rig.Poll(3.6f);
    rig.Poll(3.3f);
    rig.Poll(3.9f);
    QImage image(rig.chart.size(), QImage::Format_ARGB32);
    rig.chart.render(&image);
    const QRect pane = rig.chart.PaneRect(ui::HistoryChart::Pane::Cells);
    const QRgb cell1 = ui::HistoryChart::CellColour(1).rgb();
    const auto w = (rig.chart.ViewTo() - rig.chart.ViewFrom()) / rig.chart.PlotRect().width();
    const int newest =
        rig.chart.PlotRect().left() + static_cast<int>((rig.chart.History().Newest() - rig.chart.ViewFrom()) / w);
    ASSERT_LT(newest, pane.right()) << "not under the frame";
    if (polls * 800ms > span) {
      EXPECT_GE(newest, pane.right() - 2) << "at the right end";
    }
    int top = pane.bottom();
    for (int x = newest - 2; x <= newest; ++x) {
      for (int y = pane.top(); y <= pane.bottom(); ++y) {
        if (image.pixel(x, y) == cell1) top = std::min(top, y);
      }
    }
    EXPECT_LT(top, pane.top() + pane.height() / 6) << "span " << span.count() << " min";
  }
}

// A chart repainted after every poll keeps its pixels and columns between
// repaints; what it shows must equal a chart drawn once from the same history,
// across a view moving on by columns, spikes that change a scale, gaps, and
// the oldest samples folding into minutes at the left edge of a day.
TEST(HistoryChart, RepaintAfterEveryPollEqualsOneFromNothing) {
  ChartRig kept;
  ChartRig fresh;
  for (ChartRig* rig : {&kept, &fresh}) {
    rig->chart.resize(600, 300);
    rig->chart.SetSpan(24h);
  }
  QImage keptImage(kept.chart.size(), QImage::Format_ARGB32_Premultiplied);
  auto render = [](ChartRig& rig, QImage& image) {
    QPainter painter(&image);
    rig.chart.Render(painter);
  };
  constexpr std::size_t kDay = 24 * 3600 * 10 / 8;
  constexpr std::size_t kPolls = kDay + 400;
  for (std::size_t i = 0; i < kPolls; ++i) {
    for (ChartRig* rig : {&kept, &fresh}) {
      if (i % 997 == 500 || i == kDay + 150) {
        rig->chart.Record(nullptr);
        rig->now += 800ms;
      } else {
        // Spikes late in each minute among the first polls: folding moves
        // them to their minute's start, often a column to the left.
        const bool early = i < 400 && i % 75 == 70;
        const float spike = i == kDay / 2 ? 0.6f : i == kDay + 100 ? 0.7f : i == kDay + 250 ? -0.6f
                            : early ? (i % 150 == 70 ? 0.2f : -0.2f) : 0.0f;
        rig->Poll(3.6f + 0.05f * std::sin(static_cast<float>(i) * 0.0004f) + spike);
      }
    }
    if (i + 400 == kDay || i >= kDay - 200) render(kept, keptImage);
  }
  QImage freshImage(fresh.chart.size(), QImage::Format_ARGB32_Premultiplied);
  render(fresh, freshImage);
  EXPECT_EQ(kept.chart.ViewFrom(), fresh.chart.ViewFrom());
  EXPECT_TRUE(keptImage == freshImage);
}

// Pixels of the chart on screen that differ from the chart drawn as a whole
// into an image of its own (QWidget::grab would copy what the screen shows).
int DifferingFromTheChartDrawnWhole(ui::HistoryChart& chart) {
  const QImage shown = chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  QImage whole(chart.size(), QImage::Format_RGB32);
  {
    QPainter painter(&whole);
    chart.Render(painter);
  }
  EXPECT_EQ(whole.size(), shown.size());
  if (whole.size() != shown.size()) return -1;
  // The span buttons are widgets of their own, drawn on screen only.
  QRegion buttons;
  for (const QWidget* child : chart.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) buttons += child->geometry();
  }
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x) differing += a[x] != b[x] && !buttons.contains(QPoint(x, y)) ? 1 : 0;
  }
  return differing;
}

// On screen, a poll draws only what it changed and moves the plot's pixels
// along when the view moves on by columns: what the window shows must equal
// the chart drawn afresh, across moves, a spike that changes the scale, a gap
// and the pane titles that stay put while the plot moves under them.
TEST(HistoryChart, ScreenAfterPollsEqualsTheChartDrawnAfresh) {
  ChartRig rig;
  rig.chart.resize(600, 300);
  rig.chart.SetSpan(10min);  // a column a second: the view moves on every poll or two
  rig.chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.chart));
  for (int i = 0; i < 1200; ++i) {
    if (i == 700) {
      rig.chart.Record(nullptr);
      rig.now += 800ms;
    } else {
      rig.Poll(i == 900 ? 3.9f : 3.6f + 0.03f * std::sin(static_cast<float>(i) * 0.01f));
    }
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(0, DifferingFromTheChartDrawnWhole(rig.chart));
}

// The same with the demo's battery over a charge, several polls to a column:
// noisy cells, a cell reading dipping to the lowest now and then, balancing
// bands, warnings that come and go, gaps, and now and then two polls before
// one repaint.
TEST(HistoryChart, ScreenAfterAChargeEqualsTheChartDrawnAfresh) {
  ChartRig rig;
  sim::ControllerModel battery(3);
  battery.StartChargeCycle(3);
  rig.chart.resize(600, 300);
  rig.chart.SetSpan(1h);  // six seconds a column
  rig.chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.chart));
  for (int i = 0; i < static_cast<int>(sim::ChargeCycle::kStepsPerCycle); ++i) {
    battery.Step();
    TStatusBlock block = battery.CurrentStatus();
    if (i % 37 == 20) {
      const std::size_t runner = battery.chargeCycle->Runner();
      protocol::WriteSingle(block.bytes, TStatusBlock::kCell1Voltage + 4 * runner, block.LowestCellVoltage());
    }
    if (i % 61 == 30) block.bytes[TStatusBlock::kStateFlags] |= TStatusBlock::kWarningBit;
    const bool gap = i % 97 == 50 || (i >= 600 && i < 612);
    rig.chart.Record(gap ? nullptr : &block);
    rig.now += 800ms;
    if (i % 31 == 7) continue;  // the next poll comes before the repaint
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(0, DifferingFromTheChartDrawnWhole(rig.chart));
}

// A poll that lengthens the lines of the newest column by many pixels in
// every pane, within the scales: what it changed is on screen.
TEST(HistoryChart, ScreenAfterALongerLineEqualsTheChartDrawnAfresh) {
  ChartRig rig;
  rig.chart.resize(600, 400);
  rig.chart.SetSpan(1h);  // six seconds a column
  rig.chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.chart));
  // Readings `f` of the way across each pane's scale.
  auto poll = [&rig](float f) {
    TStatusBlock b;
    const float cell = 3.3f + 0.4f * f;
    for (std::size_t k = 0; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, cell);
    protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, cell + 0.02f * f);
    protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, cell);
    protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 13.2f + 1.6f * f);
    b.bytes[TStatusBlock::kTemperature] = static_cast<std::uint8_t>(15 + 20 * f);
    rig.chart.Record(&b);
    rig.now += 800ms;
    QCoreApplication::processEvents();
  };
  // The scales first: these extremes stay in view.
  poll(-0.25f);
  poll(1.25f);
  int pollsDiffering = 0;
  for (int i = 0; i < 60; ++i) {
    // Far from the poll before, often within the same column.
    poll(static_cast<float>((i * 7) % 10) / 10.0f);
    pollsDiffering += DifferingFromTheChartDrawnWhole(rig.chart) != 0 ? 1 : 0;
  }
  EXPECT_EQ(0, pollsDiffering);
}

TEST(HistoryChart, SavesTheSamplesInViewOrAllAsCsv) {
  ChartRig rig;
  rig.chart.resize(1000, 400);
  for (int i = 0; i < 1500; ++i) rig.Poll(3.6f);  // 20 minutes
  rig.chart.SetSpan(10min);
  QTemporaryDir dir;
  const QString inView = dir.filePath(QStringLiteral("view.csv"));
  const QString all = dir.filePath(QStringLiteral("all.csv"));
  ASSERT_TRUE(rig.chart.SaveCsv(inView, true));
  ASSERT_TRUE(rig.chart.SaveCsv(all, false));
  auto lines = [](const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  const QStringList viewLines = lines(inView);
  const QStringList allLines = lines(all);
  EXPECT_EQ(QString::fromStdString(model::StatusCsvHeader()), viewLines.front());
  EXPECT_EQ(1 + 750, viewLines.size()) << "ten minutes of polls";
  EXPECT_EQ(1 + 1500, allLines.size());
  EXPECT_EQ(allLines.back(), viewLines.back());

  EXPECT_FALSE(rig.chart.SaveCsv(dir.filePath(QStringLiteral("missing/folder/x.csv")), false));
  ASSERT_EQ(1U, rig.messages.size());
  EXPECT_EQ(0U, rig.messages.front().rfind("History not saved: ", 0)) << rig.messages.front();
}

enum class Saved { CsvInView, CsvAll, Png };
enum class Failure { None, WriteStopsPartWay, FolderTakesNoNewFile };

struct SaveCase {
  const char* name;
  Saved saved;
  Failure failure;
};

class HistoryChartSaveOver : public testing::TestWithParam<SaveCase> {};

// Saving over a file that is there: it is replaced only by a whole file; a
// write that fails part way or a file that cannot be made beside it leaves
// the old file whole, no stray file beside it, and the box gives the reason.
TEST_P(HistoryChartSaveOver, ReplacesOnlyWhenWhollyWritten) {
  const SaveCase& c = GetParam();
#ifdef _WIN32
  if (c.failure != Failure::None) GTEST_SKIP() << "the failures are made by POSIX means";
#else
  if (c.failure == Failure::FolderTakesNoNewFile && ::geteuid() == 0) {
    GTEST_SKIP() << "a read-only folder takes new files from root";
  }
#endif
  ChartRig rig;
  rig.chart.resize(1000, 400);
  for (int i = 0; i < 1500; ++i) rig.Poll(3.6f + 0.001f * static_cast<float>(i % 50));
  QTemporaryDir dir;
  const QString path = dir.filePath(c.saved == Saved::Png ? QStringLiteral("old.png") : QStringLiteral("old.csv"));
  const QByteArray old = QByteArrayLiteral("what the user kept before\n");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.size(), file.write(old));
  }
  const auto save = [&] { return c.saved == Saved::Png ? rig.chart.SavePng(path) : rig.chart.SaveCsv(path, c.saved == Saved::CsvInView); };

  bool saved = false;
  QString expectedReason;
  if (c.failure == Failure::WriteStopsPartWay) {
#ifndef _WIN32
    const FileSizeLimit limit(1024);
#endif
    saved = save();
    expectedReason = QString::fromLocal8Bit(std::strerror(EFBIG));
  } else if (c.failure == Failure::FolderTakesNoNewFile) {
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    saved = save();
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    expectedReason = QString::fromLocal8Bit(std::strerror(EACCES));
  } else {
    saved = save();
  }

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray now = file.readAll();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()})
      << "nothing left beside the file";
  if (c.failure == Failure::None) {
    EXPECT_TRUE(saved);
    EXPECT_TRUE(rig.messages.empty());
    if (c.saved == Saved::Png) {
      EXPECT_FALSE(QImage::fromData(now, "PNG").isNull());
    } else {
      EXPECT_TRUE(now.startsWith(QByteArray::fromStdString(model::StatusCsvHeader()))) << now.left(80).toStdString();
    }
    return;
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(old, now) << "the old file is whole";
  ASSERT_EQ(1U, rig.messages.size());
  const std::string& message = rig.messages.front();
  const std::string prefix = c.saved == Saved::Png ? "Chart not saved: " : "History not saved: ";
  EXPECT_EQ(0U, message.rfind(prefix, 0)) << message;
  EXPECT_NE(std::string::npos, message.find(expectedReason.toStdString())) << message;
  EXPECT_NE(std::string::npos, message.find(path.toStdString())) << message;
  EXPECT_EQ(std::string::npos, message.find("Unknown error")) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, HistoryChartSaveOver,
    testing::Values(SaveCase{"CsvInViewReplaced", Saved::CsvInView, Failure::None},
                    SaveCase{"CsvAllReplaced", Saved::CsvAll, Failure::None},
                    SaveCase{"PngReplaced", Saved::Png, Failure::None},
                    SaveCase{"CsvInViewWriteStops", Saved::CsvInView, Failure::WriteStopsPartWay},
                    SaveCase{"CsvAllWriteStops", Saved::CsvAll, Failure::WriteStopsPartWay},
                    SaveCase{"PngWriteStops", Saved::Png, Failure::WriteStopsPartWay},
                    SaveCase{"CsvFolderClosed", Saved::CsvAll, Failure::FolderTakesNoNewFile},
                    SaveCase{"PngFolderClosed", Saved::Png, Failure::FolderTakesNoNewFile}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(HistoryChart, ClearsOnlyWhenTheQuestionIsAnsweredYes) {
  ChartRig rig;
  for (int i = 0; i < 10; ++i) rig.Poll(3.6f);
  rig.chart.AskAndClear();
  EXPECT_FALSE(rig.chart.History().Empty());
  rig.answerYes = true;
  rig.chart.AskAndClear();
  EXPECT_TRUE(rig.chart.History().Empty());
  EXPECT_EQ(2U, rig.questions.size());
}

}  // namespace
}  // namespace uitest
