// What the user can do with the two tables: type into the settings values,
// and nowhere else; select one settings cell at a time, a range of status
// cells, and never a label.

#include <vector>

#include <QTimer>
#include <QApplication>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

class GridEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.form.USBTimer->stop();
    // Maximized, so that the settings table is on screen too.
    rig.form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    rig.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.form));
  }

  // Types `text` into a cell as the user would: make it current, type, press Enter.
  void TypeInto(QTableWidget& grid, int col, int row, const QString& text) {
    grid.setFocus();
    grid.setCurrentCell(row, col, QItemSelectionModel::NoUpdate);
    // The first key opens the editor on the current cell; the editor takes the rest.
    for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over by a queued call
  }

  void ClickCell(QTableWidget& grid, int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint centre = grid.visualItemRect(grid.item(row, col)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, centre);
  }

  FormRig rig;
};

TEST_F(GridEditingTest, OnlySettingsValuesAcceptTyping) {
  struct Case {
    const char* name;
    QTableWidget* grid;
    int col, row;
    bool accepts;
  };
  const std::vector<Case> cases = {
      {"settings value", rig.form.SettingsStringGrid, 1, 3, true},
      {"measured voltage", rig.form.SettingsStringGrid, 1, 15, true},
      {"settings label", rig.form.SettingsStringGrid, 0, 3, false},
      {"status value", rig.form.StateStringGrid, 1, 0, false},
      {"status label", rig.form.StateStringGrid, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = ui::CellText(*c.grid, c.col, c.row);
    TypeInto(*c.grid, c.col, c.row, QStringLiteral("42"));
    EXPECT_EQ(ui::CellText(*c.grid, c.col, c.row), c.accepts ? QStringLiteral("42") : before);
  }
  EXPECT_TRUE(rig.bus.Trace().empty()) << "typing sends nothing";
}

TEST_F(GridEditingTest, LabelsCannotBeSelected) {
  for (QTableWidget* grid : {rig.form.StateStringGrid, rig.form.SettingsStringGrid}) {
    grid->clearSelection();
    ClickCell(*grid, 0, 2);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
  }
}

TEST_F(GridEditingTest, SettingsSelectOneCellStatusSelectsARange) {
  struct Case {
    const char* name;
    QTableWidget* grid;
    qsizetype selectedAfterShiftClick;
  };
  const std::vector<Case> cases = {
      {"settings", rig.form.SettingsStringGrid, 1},
      {"status", rig.form.StateStringGrid, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickCell(*c.grid, 1, 1);
    ClickCell(*c.grid, 1, 4, Qt::ShiftModifier);
    EXPECT_EQ(c.grid->selectedItems().size(), c.selectedAfterShiftClick);
    EXPECT_TRUE(c.grid->item(4, 1)->isSelected());
  }
}

}  // namespace
}  // namespace uitest
