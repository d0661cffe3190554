// A fixed border that can still be maximized: the window keeps its design
// size while normal, takes the screen when maximized, and comes back.

#include <QTimer>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <QScreen>

#include "form_fixture.h"
#include "ui/chart/history_chart.h"
#include "ui/shell/program_arguments.h"

namespace uitest {
namespace {

class WindowStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.form.USBTimer->stop();
    rig.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  }
  FormRig rig;
};

QRect BottomEdge(const QWidget& window) { return {0, window.height() - 19, window.width(), 19}; }

TEST_F(WindowStatesTest, ResizingWhileNormalComesBackToTheDesignSize) {
  const QSize design(558, 381);
  for (const QSize attempt : {QSize(700, 500), QSize(300, 200), QSize(558, 600)}) {
    SCOPED_TRACE(attempt.width());
    rig.form.resize(attempt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.form.size() == design; }, 1000));
    EXPECT_EQ(rig.form.StatusBar->geometry(), BottomEdge(rig.form));
  }
}

TEST_F(WindowStatesTest, MaximizedShowsEverythingAndRestoresToTheDesignSize) {
  rig.form.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.width() > 558; }, 1000));
  QTest::qWait(50);  // any deferred size check runs now
  EXPECT_TRUE(rig.form.isMaximized());
  EXPECT_GT(rig.form.width(), 558);
  EXPECT_EQ(rig.form.StatusBar->geometry(), BottomEdge(rig.form));
  // Nothing else moves or stretches.
  EXPECT_EQ(rig.form.GroupBox2->geometry(), QRect(560, 8, 441, 345));
  EXPECT_EQ(rig.form.Button1->geometry(), QRect(736, 312, 97, 25));

  rig.form.showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.form.size() == QSize(558, 381); }, 1000));
  EXPECT_EQ(rig.form.StatusBar->geometry(), QRect(0, 362, 558, 19));
}

TEST_F(WindowStatesTest, ShownCentredOnTheScreenFrameIncluded) {
  // Under a window manager the frame comes after the window is shown.
  const QRect available = rig.form.screen()->availableGeometry();
  const auto centred = [&] {
    const QPoint offset = rig.form.frameGeometry().center() - available.center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
  };
  EXPECT_TRUE(QTest::qWaitFor(centred, 2000)) << rig.form.frameGeometry().y();
}

// Every start, not just most: a fresh window each time, its frame checked once
// the window manager has settled, and again a little later.
TEST(WindowPlacementTest, CentredOnEveryStart) {
  constexpr int kStarts = 15;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE(start);
    FormRig rig;
    rig.form.USBTimer->stop();
    rig.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    const QRect available = rig.form.screen()->availableGeometry();
    const auto offset = [&] { return rig.form.frameGeometry().center() - available.center(); };
    const auto centred = [&] { return std::abs(offset().x()) <= 1 && std::abs(offset().y()) <= 1; };
    (void)QTest::qWaitFor(centred, 2000);
    QTest::qWait(300);  // whatever the window manager does late has happened
    EXPECT_TRUE(centred()) << "frame at " << rig.form.frameGeometry().x() << "," << rig.form.frameGeometry().y()
                           << ", off centre by " << offset().x() << "," << offset().y();
  }
}

// The programs show the window before its components are made: centred all
// the same, with the same components shown as in a window shown after them.
TEST(WindowPlacementTest, ShownBeforeItsComponentsCentredWithTheSameComponents) {
  FormRig early(true);
  early.form.USBTimer->stop();
  ASSERT_TRUE(early.form.isVisible());
  FormRig late;
  late.form.USBTimer->stop();
  late.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&early.form));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&late.form));

  const auto earlyWidgets = early.form.findChildren<QWidget*>();
  const auto lateWidgets = late.form.findChildren<QWidget*>();
  ASSERT_EQ(earlyWidgets.size(), lateWidgets.size());
  for (qsizetype i = 0; i < earlyWidgets.size(); ++i) {
    SCOPED_TRACE(lateWidgets[i]->metaObject()->className());
    EXPECT_EQ(earlyWidgets[i]->isVisible(), lateWidgets[i]->isVisible());
    EXPECT_EQ(earlyWidgets[i]->geometry(), lateWidgets[i]->geometry());
  }
  EXPECT_FALSE(early.form.WriteProgress->isVisible());
  EXPECT_FALSE(early.form.Chart->isVisible());
  EXPECT_TRUE(early.form.Button1->isVisible());

  const QRect available = early.form.screen()->availableGeometry();
  const auto offset = [&] { return early.form.frameGeometry().center() - available.center(); };
  const auto centred = [&] { return std::abs(offset().x()) <= 1 && std::abs(offset().y()) <= 1; };
  (void)QTest::qWaitFor(centred, 2000);
  QTest::qWait(300);
  EXPECT_TRUE(centred()) << "off centre by " << offset().x() << "," << offset().y();
}

TEST_F(WindowStatesTest, RestoredFromMaximizedItReturnsWhereItWas) {
  QTest::qWait(300);  // centred and framed: the window is the user's to move
  rig.form.move(123, 87);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.pos() == QPoint(123, 87); }, 1000));
  rig.form.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.width() > 558; }, 1000));
  rig.form.showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.form.size() == QSize(558, 381); }, 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.form.pos() == QPoint(123, 87); }, 1000)) << rig.form.pos().x() << ","
                                                                                         << rig.form.pos().y();
}

TEST(ProgramArguments, QtIsHandedTheProgramNameOnly) {
  std::string name = "/usr/bin/uvra", reverse = "-reverse", title = "-qwindowtitle", other = "Other";
  std::array<char*, 5> argv{name.data(), reverse.data(), title.data(), other.data(), nullptr};
  const ui::ProgramNameOnly arguments(4, argv.data());
  EXPECT_EQ(arguments.argc, 1);
  EXPECT_STREQ(arguments.argv[0], "/usr/bin/uvra");
  EXPECT_EQ(arguments.argv[1], nullptr);
  EXPECT_STREQ(ui::ProgramNameOnly(0, nullptr).argv[0], "uvra");
}

}  // namespace
}  // namespace uitest
