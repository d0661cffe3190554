// The history chart's exported picture and its legend: a title line, the
// panes as in view, the whole legend, never the span buttons or the
// pointer's read-out; the balancing band in its cell's colour, plainly
// seen, and a legend that stays in its place while a dialog is open.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/history/history.h"
#include "protocol/byte_fields.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/history_chart.h"
#include "ui/feedback_colours.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using protocol::TStatusBlock;

constexpr int kStripMiddle = ui::kChartStripHeight / 2;

// A chart of its own on a time the test moves: an hour of an idle pack, cell
// 2 balanced for a while, a fault, and polls without a reply.
struct ExportRig {
  model::WallTime now{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch() + 14h};
  std::vector<ui::SaveOffer> offers;
  QString savePath;  // what the save dialog answers
  ui::HistoryChart chart{{.separator = [] { return '.'; },
                          .now = [this] { return model::PollTime::OnOneClock(now); },
                          .askQuestion = [](std::string_view) { return false; },
                          .showMessage = [](std::string_view) {},
                          .askSavePath =
                              [this](QWidget*, const ui::SaveOffer& offer) {
                                offers.push_back(offer);
                                return savePath;
                              },
                          .adapter = [] { return QStringLiteral("N-ORBE QL5 USB Adapter (/dev/hidraw3)"); }},
                         nullptr};

  explicit ExportRig(QSize size) {
    chart.resize(size);
    for (int i = 0; i < 4500; ++i) {  // an hour
      if (i >= 4000 && i < 4040) {
        chart.Record(nullptr);
      } else {
        TStatusBlock b;
        for (std::size_t k = 0; k < 4; ++k) {
          protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.60f + 0.01f * static_cast<float>(k));
        }
        protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 14.46f);
        b.bytes[TStatusBlock::kTemperature] = 25;
        if (i >= 1000 && i < 2500) b.bytes[TStatusBlock::kBalancer1Cell] = 2;
        if (i >= 3000 && i < 3200) b.bytes[TStatusBlock::kStateFlags] = TStatusBlock::kFaultBit;
        chart.Record(&b);
      }
      now += 800ms;
    }
  }

  QImage OnScreen() {
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    return image;
  }

  void HoverAt(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
  }

  int TitleHeight() const {
    QFont bold = chart.font();
    bold.setBold(true);
    return QFontMetrics(bold).height() + 8;
  }
};

// The columns with a pixel of `colour` in the rows from `y` to `y + 3`, a
// legend mark's middle.
std::vector<int> ColumnsOf(const QImage& image, int y, QRgb colour) {
  std::vector<int> xs;
  for (int x = 0; x < image.width(); ++x) {
    for (int row = y; row < y + 4; ++row) {
      if (image.pixel(x, row) == colour) {
        xs.push_back(x);
        break;
      }
    }
  }
  return xs;
}

bool SameRows(const QImage& a, int aTop, const QImage& b, int bTop, int rows, int width) {
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      if (a.pixel(x, aTop + y) != b.pixel(x, bTop + y)) return false;
    }
  }
  return true;
}

class ChartExport : public testing::TestWithParam<QSize> {};

TEST_P(ChartExport, TitleFullLegendNoButtonsNoReadOut) {
  ExportRig rig(GetParam());
  const QPalette pal = rig.chart.palette();
  const QRgb window = pal.color(QPalette::Window).rgb();
  const QRect plot = rig.chart.PlotRect();
  const QImage plain = rig.chart.ExportImage();
  const int title = rig.TitleHeight();

  // The title line above the chart; never narrower than the chart, wider
  // only as far as the legend needs.
  EXPECT_EQ(rig.chart.height() + title, plain.height());
  EXPECT_GE(plain.width(), rig.chart.width());

  // The pointer over the plot: the screen shows its read-out, the picture does not.
  const QImage before = rig.OnScreen();
  rig.HoverAt(QPoint(plot.left() + plot.width() / 2, plot.top() + 40));
  const QImage hovered = rig.OnScreen();
  EXPECT_FALSE(SameRows(before, plot.top(), hovered, plot.top(), plot.height(), plot.right()))
      << "the read-out is on screen";
  const QImage exported = rig.chart.ExportImage();
  ASSERT_EQ(plain.size(), exported.size());
  EXPECT_TRUE(SameRows(plain, 0, exported, 0, plain.height(), plain.width())) << "no read-out in the picture";

  // The panes as the screen shows them without the pointer.
  EXPECT_TRUE(SameRows(before, plot.top(), exported, title + plot.top(), rig.chart.height() - plot.top(),
                       rig.chart.width()));

  // The title: text from the plot's left edge on, as wide as its words.
  QFont bold = rig.chart.font();
  bold.setBold(true);
  const int titleWidth = QFontMetrics(bold).horizontalAdvance(rig.chart.ExportTitleText());
  int titleLeft = exported.width();
  int titleRight = -1;
  for (int y = 0; y < title; ++y) {
    for (int x = 0; x < exported.width(); ++x) {
      if (qGray(exported.pixel(x, y)) < qGray(window) - 60) {
        titleLeft = std::min(titleLeft, x);
        titleRight = std::max(titleRight, x);
      }
    }
  }
  EXPECT_GE(titleLeft, plot.left());
  EXPECT_LE(titleLeft, plot.left() + 10);
  EXPECT_NEAR(plot.left() + std::min(titleWidth, exported.width() - plot.left() - 8), titleRight, 12);

  // No span buttons: left of the legend, which starts over the plot's left
  // edge, the strip is bare; on screen the buttons stand there.
  const int middle = title + kStripMiddle - 2;
  for (int y = title; y < title + ui::kChartStripHeight; ++y) {
    for (int x = 0; x < plot.left() - 1; ++x) ASSERT_EQ(window, exported.pixel(x, y)) << x << ", " << y;
  }
  bool buttonsOnScreen = false;
  for (int x = 0; x < plot.left() && !buttonsOnScreen; ++x) buttonsOnScreen = before.pixel(x, kStripMiddle) != window;
  EXPECT_TRUE(buttonsOnScreen);

  // The whole legend, every mark in its colours, none cut at the right edge.
  const QColor base = pal.color(QPalette::Base);
  const std::vector<int> cell1 = ColumnsOf(exported, middle, ui::HistoryChart::CellColour(1).rgb());
  ASSERT_FALSE(cell1.empty());
  EXPECT_NEAR(plot.left(), cell1.front(), 1);
  for (int cell = 1; cell <= 4; ++cell) {
    EXPECT_GE(ColumnsOf(exported, middle - 2, ui::BalancingColour(cell, pal).rgb()).size(), 6U) << "cell " << cell;
  }
  for (const QColor& shade : {ui::Blend(base, ui::WarningColour(pal), ui::kChartShadeAmount),
                              ui::Blend(base, ui::ErrorColour(pal), ui::kChartShadeAmount),
                              ui::Blend(base, pal.color(QPalette::Mid), ui::kChartShadeAmount), ui::PauseColour(pal)}) {
    EXPECT_GE(ColumnsOf(exported, middle, shade.rgb()).size(), 18U) << "WARNING, FAULT, No reply and Paused";
  }
  int legendRight = 0;
  for (int x = 0; x < exported.width(); ++x) {
    for (int y = title; y < title + ui::kChartStripHeight; ++y) {
      if (exported.pixel(x, y) != window) legendRight = x;
    }
  }
  EXPECT_LT(legendRight, exported.width() - 4) << "\"Paused\" whole";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartExport, testing::Values(QSize(1350, 300), QSize(1904, 620), QSize(400, 200)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST(ChartExport, TitleSaysTheAdapterTheSpanAndTheTimesShown) {
  ExportRig rig(QSize(1350, 300));
  const QString title = rig.chart.ExportTitleText();
  EXPECT_TRUE(title.contains(QStringLiteral("N-ORBE QL5 USB Adapter (/dev/hidraw3)"))) << title.toStdString();
  EXPECT_TRUE(title.contains(QStringLiteral(" \u00B7 1 h \u00B7 "))) << title.toStdString();
  // The hour polled, in local time: the last poll is the newest sample.
  const QDateTime last = QDateTime::fromMSecsSinceEpoch(rig.chart.History().Newest().time_since_epoch().count());
  EXPECT_TRUE(title.contains(last.toString(QStringLiteral("HH:mm:ss")))) << title.toStdString();
  // All that is held: from the oldest sample on, or the view's left edge where that lies later.
  rig.chart.SetSpan(ui::HistoryChart::kAll);
  const QDateTime first = QDateTime::fromMSecsSinceEpoch(
      std::max(rig.chart.ViewFrom(), rig.chart.History().Oldest()).time_since_epoch().count());
  EXPECT_TRUE(rig.chart.ExportTitleText().contains(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                                   QStringLiteral(" to ") + last.toString(QStringLiteral("HH:mm:ss"))))
      << rig.chart.ExportTitleText().toStdString();
}

struct TitleCase {
  const char* name;
  ui::ExportFacts facts;
  const char* expected;
};

class ExportTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(ExportTitles, SayTheAdapterSpanAndTimes) {
  EXPECT_EQ(std::string(GetParam().expected), ui::ExportTitle(GetParam().facts).toStdString());
}

const QDateTime kMorning(QDate(2027, 1, 1), QTime(9, 5, 7), Qt::OffsetFromUTC, 3600);
const QDateTime kLater(QDate(2027, 1, 1), QTime(10, 5, 6), Qt::OffsetFromUTC, 3600);
const QDateTime kNextDay(QDate(2027, 1, 2), QTime(0, 0, 1), Qt::OffsetFromUTC, 3600);
const QDateTime kWest(QDate(2027, 1, 1), QTime(9, 5, 7), Qt::OffsetFromUTC, -(3 * 3600 + 1800));

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTitles,
    testing::Values(
        TitleCase{"OneDay", {"A (/dev/hidraw3)", 1h, kMorning, kLater},
                  "Battery history \u00B7 A (/dev/hidraw3) \u00B7 1 h \u00B7 2027-01-01 09:05:07 to 10:05:06 UTC+01:00"},
        TitleCase{"OverMidnight", {"A", 24h, kMorning, kNextDay},
                  "Battery history \u00B7 A \u00B7 24 h \u00B7 2027-01-01 09:05:07 to 2027-01-02 00:00:01 UTC+01:00"},
        TitleCase{"AllWestOfUtc", {"A", 0ms, kWest, kWest.addSecs(3 * 3600 + 61)},
                  "Battery history \u00B7 A \u00B7 All (3 h 1 min) \u00B7 2027-01-01 09:05:07 to 12:06:08 UTC-03:30"},
        TitleCase{"NoAdapterNothingInView", {"", 10min, std::nullopt, std::nullopt},
                  "Battery history \u00B7 no adapter found \u00B7 10 min \u00B7 nothing in view"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpanText, AtMostTwoUnitsLargestFirst) {
  const std::vector<std::pair<std::chrono::milliseconds, const char*>> cases = {
      {0ms, "All"},        {10s, "10 s"},       {90s, "1 min 30 s"}, {10min, "10 min"}, {1h, "1 h"},
      {75min, "1 h 15 min"}, {3600s + 5s, "1 h"}, {8h, "8 h"},      {24h, "24 h"},     {47h, "47 h"}, {51h, "2 d 3 h"},
      {std::chrono::milliseconds{2'812'500}, "46 min 52 s"}};
  for (const auto& [span, text] : cases) EXPECT_EQ(std::string(text), ui::SpanText(span).toStdString());
}

// A cell balanced is drawn with a band in its own colour, a few pixels either
// side of its line and plainly apart from the background; no other cell's.
TEST(ChartBalancingBand, InTheBalancedCellsColourPlainlySeen) {
  ExportRig rig(QSize(1350, 400));
  const QPalette pal = rig.chart.palette();
  const QImage image = rig.OnScreen();
  const QRect pane = rig.chart.PaneRect(ui::HistoryChart::Pane::Cells);
  const QRgb band = ui::BalancingColour(2, pal).rgb();
  // Plainly seen: about halfway from the background to the cell's colour.
  const QColor base = pal.color(QPalette::Base);
  const QColor cell = ui::HistoryChart::CellColour(2);
  EXPECT_GE(std::abs(base.red() - QColor(band).red()) + std::abs(base.green() - QColor(band).green()) +
                std::abs(base.blue() - QColor(band).blue()),
            (std::abs(base.red() - cell.red()) + std::abs(base.green() - cell.green()) +
             std::abs(base.blue() - cell.blue())) *
                45 / 100);
  // The column of a balanced poll: band rows around the line; one of an unbalanced poll: none.
  const auto bandRows = [&](double fraction) {
    const int x = rig.chart.PlotRect().left() + static_cast<int>(rig.chart.PlotRect().width() * fraction);
    int rows = 0;
    for (int y = pane.top(); y <= pane.bottom(); ++y) rows += image.pixel(x, y) == band ? 1 : 0;
    return rows;
  };
  EXPECT_GE(bandRows(0.4), static_cast<int>(ui::kChartBandHalfWidth)) << "balanced";
  EXPECT_EQ(0, bandRows(0.1)) << "not balanced";
  for (const int other : {1, 3, 4}) {
    for (int y = pane.top(); y <= pane.bottom(); ++y) {
      ASSERT_NE(ui::BalancingColour(other, pal).rgb(), image.pixel(pane.left() + pane.width() * 4 / 10, y));
    }
  }
}

// The legend starts right of the span buttons whatever else the chart holds:
// the notice, and a dialog or menu opened from it (windows of their own,
// placed anywhere on the screen).
TEST(ChartLegend, StaysInPlaceWhileADialogOrMenuIsOpen) {
  ExportRig rig(QSize(1350, 300));
  const QImage before = rig.OnScreen();
  rig.chart.SetNotice(QStringLiteral("The bench log cannot be written: a long reason that takes up some room"));
  QDialog dialog(&rig.chart, Qt::Dialog);
  dialog.setGeometry(900, 300, 600, 400);
  dialog.show();
  QMenu menu(&rig.chart);
  menu.addAction(QStringLiteral("Save chart as PNG..."));
  menu.move(1200, 500);
  QCoreApplication::processEvents();
  const QImage during = rig.OnScreen();
  EXPECT_TRUE(SameRows(before, 0, during, 0, ui::kChartStripHeight, before.width()));
}

// The menu's saves ask where with a dated name and save there.
TEST(ChartMenu, SavesAskWithADatedNameAndSaveWhereAnswered) {
  ExportRig rig(QSize(1350, 300));
  const QTemporaryDir folder;
  for (const QString& choice :
       {QStringLiteral("Save all samples as CSV..."), QStringLiteral("Save chart as PNG...")}) {
    rig.savePath = folder.filePath(choice.contains(QStringLiteral("PNG")) ? QStringLiteral("chart.png")
                                                                           : QStringLiteral("all.csv"));
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(nullptr, menu);
      for (QAction* action : menu->actions()) {
        if (action->text() == choice) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 100), rig.chart.mapToGlobal(QPoint(200, 100)));
    QCoreApplication::sendEvent(&rig.chart, &event);
    EXPECT_TRUE(QFile::exists(rig.savePath)) << choice.toStdString();
  }
  ASSERT_EQ(2U, rig.offers.size());
  EXPECT_EQ("uvra-history", rig.offers[0].stem.toStdString());
  EXPECT_EQ("csv", rig.offers[0].suffix.toStdString());
  EXPECT_EQ("uvra-history", rig.offers[1].stem.toStdString());
  EXPECT_EQ("png", rig.offers[1].suffix.toStdString());
  QImage saved(rig.savePath);
  EXPECT_EQ(rig.chart.ExportImage().size(), saved.size()) << "the picture drawn for export";
}

}  // namespace
}  // namespace uitest
