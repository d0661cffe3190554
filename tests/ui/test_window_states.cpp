// A fixed border that can still be maximized: the window keeps its design
// size while normal, takes the screen when maximized, and comes back.

#include <QTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "form_fixture.h"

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

}  // namespace
}  // namespace uitest
