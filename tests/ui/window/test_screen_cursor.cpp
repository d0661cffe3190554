// The screen cursor is a setting, not a stack.

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "ui/window/screen_cursor.h"

namespace uitest {
namespace {

using ui::TCursor;

const QCursor* Override() { return QGuiApplication::overrideCursor(); }

class ScreenCursorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Override(), nullptr); }
  void TearDown() override {
    while (Override() != nullptr) QGuiApplication::restoreOverrideCursor();
  }
};

TEST_F(ScreenCursorTest, HourglassTwiceThenDefaultOnceLeavesTheDefault) {
  ui::ScreenCursor screen;
  screen.SetCursor(TCursor::crHourGlass);
  screen.SetCursor(TCursor::crHourGlass);
  ASSERT_NE(Override(), nullptr);
  EXPECT_EQ(Override()->shape(), Qt::WaitCursor);
  EXPECT_EQ(screen.Cursor(), TCursor::crHourGlass);

  screen.SetCursor(TCursor::crDefault);
  EXPECT_EQ(Override(), nullptr);
  EXPECT_EQ(screen.Cursor(), TCursor::crDefault);
}

TEST_F(ScreenCursorTest, DefaultTwiceLeavesOtherOverridesAlone) {
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  ui::ScreenCursor screen;
  screen.SetCursor(TCursor::crHourGlass);
  screen.SetCursor(TCursor::crDefault);
  screen.SetCursor(TCursor::crDefault);
  ASSERT_NE(Override(), nullptr);
  EXPECT_EQ(Override()->shape(), Qt::CrossCursor);
}

TEST_F(ScreenCursorTest, HourglassEndsWithItsOwner) {
  {
    ui::ScreenCursor screen;
    screen.SetCursor(TCursor::crHourGlass);
  }
  EXPECT_EQ(Override(), nullptr);
}

}  // namespace
}  // namespace uitest
