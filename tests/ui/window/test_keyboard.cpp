// The window from the keyboard, with real key events on the shown window:
// Tab and Shift+Tab go round the five controls, hidden or not; the space bar
// presses a focused button; no key or click makes a label cell current.

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"

namespace uitest {
namespace {

// Types key by key: the first key opens the cell's editor, which takes the rest.
void TypeKeys(const QString& text) {
  for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.form.USBTimer->stop();
    rig.form.show();  // the design size: the settings controls lie outside the client area
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    rig.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.form));
    rig.form.StateStringGrid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), rig.form.StateStringGrid);
  }

  // Presses `key` on whatever has the focus and returns what has it then.
  QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    return QApplication::focusWidget();
  }

  std::vector<QWidget*> TabStops() const {
    return {rig.form.StateStringGrid, rig.form.SettingsStringGrid, rig.form.ReadSettingsButton,
            rig.form.WriteSettingsButton, rig.form.Button1};
  }

  FormRig rig;
};

TEST_F(KeyboardTest, TabAndShiftTabGoRoundTheFiveControls) {
  const std::vector<QWidget*> stops = TabStops();
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 1; i <= stops.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Press(Qt::Key_Tab), stops[i % stops.size()]);
    }
  }
  for (std::size_t i = stops.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Press(Qt::Key_Tab, Qt::ShiftModifier), stops[i]);
  }
  EXPECT_TRUE(rig.bus.Trace().empty());
}

TEST_F(KeyboardTest, TabWhileEditingKeepsTheTextAndLeavesTheTable) {
  ASSERT_EQ(Press(Qt::Key_Tab), rig.form.SettingsStringGrid);
  rig.form.SettingsStringGrid->setCurrentCell(2, 1);
  TypeKeys(QStringLiteral("3.25"));
  ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "typing opened the cell's editor";

  EXPECT_EQ(Press(Qt::Key_Tab), rig.form.ReadSettingsButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(ui::CellText(*rig.form.SettingsStringGrid, 1, 2), QStringLiteral("3.25"));

  // And back: Shift+Tab from an open editor goes to the status table.
  EXPECT_EQ(Press(Qt::Key_Tab, Qt::ShiftModifier), rig.form.SettingsStringGrid);
  TypeKeys(QStringLiteral("x"));
  ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
  EXPECT_EQ(Press(Qt::Key_Tab, Qt::ShiftModifier), rig.form.StateStringGrid);
}

TEST_F(KeyboardTest, SpacePressesTheFocusedButton) {
  for (int i = 0; i < 4; ++i) Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rig.form.Button1);
  Press(Qt::Key_Space);
  // "Cal Calc" ran: with no status block yet its division fails.
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point division by zero"});

  Press(Qt::Key_Tab, Qt::ShiftModifier);
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), rig.form.ReadSettingsButton);
  rig.answerYes = true;  // the factors that "Cal Calc" set are unwritten: the read asks first
  Press(Qt::Key_Space);
  EXPECT_EQ(rig.questionsAsked.size(), 1u);
  // The settings read ran: with no adapter, it says so in the status bar.
  EXPECT_FALSE(rig.form.StatusText().isEmpty());
}

// The pressed button is disabled while its exchange runs, so Qt hands the
// focus on; when the exchange ends it is back on that button, and a second
// space runs the same button again, never "Cal Calc".
TEST_F(KeyboardTest, TheFocusReturnsToTheButtonThatStartedAnExchange) {
  rig.AddAdapter();
  rig.Ticks(2);  // a status block: "Cal Calc" would change rows 8 to 11
  for (int i = 0; i < 2; ++i) Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rig.form.ReadSettingsButton);
  rig.bus.ClearTrace();

  EXPECT_EQ(Press(Qt::Key_Space), rig.form.ReadSettingsButton);
  const std::vector<std::string> factors = {ui::CellString(*rig.form.SettingsStringGrid, 1, 8),
                                            ui::CellString(*rig.form.SettingsStringGrid, 1, 11)};
  EXPECT_EQ(Press(Qt::Key_Space), rig.form.ReadSettingsButton);

  const auto& trace = rig.bus.Trace();
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const sim::TraceEntry& e) {
              return e.Payload()[0] == 0x01 && e.Payload()[2] == 0xAA && e.Payload()[5] == 0x55;
            }),
            2) << "two settings requests";
  EXPECT_TRUE(rig.shownMessages.empty());
  EXPECT_TRUE(rig.questionsAsked.empty());
  EXPECT_EQ(factors, (std::vector<std::string>{"5.0000", "2.0000"}));
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 8), "5.0000");
  EXPECT_TRUE(rig.form.Feedback().UnwrittenRows().empty());

  // Likewise after a write.
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rig.form.WriteSettingsButton);
  EXPECT_EQ(Press(Qt::Key_Space), rig.form.WriteSettingsButton);
}

TEST_F(KeyboardTest, NoKeyOrClickMakesALabelCurrent) {
  for (QTableWidget* grid : {rig.form.StateStringGrid, rig.form.SettingsStringGrid}) {
    SCOPED_TRACE(grid == rig.form.StateStringGrid ? "status" : "settings");
    grid->setFocus();
    grid->setCurrentCell(3, 1);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_End,
                              Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Left}) {
      QTest::keyClick(grid, key);
      EXPECT_EQ(grid->currentColumn(), 1) << "after key " << key;
    }
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->currentColumn(), 1);
    QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentColumn(), 1);

    grid->setCurrentCell(5, 1);
    const QPoint label = grid->visualItemRect(grid->item(2, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, label);
    EXPECT_EQ(grid->currentRow(), 5) << "a click on a label leaves the current cell where it was";
    EXPECT_EQ(grid->currentColumn(), 1);
  }
}

}  // namespace
}  // namespace uitest
