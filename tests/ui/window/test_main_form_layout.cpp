// The window as designed: geometry, captions, table shapes and fonts, tab
// order, and the texts that FormCreate puts into both tables.

#include <vector>

#include <QTimer>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

// Tries the group box first, then the push button; any other widget, a table or status bar for
// instance, gives a null QString. QString compares null and empty as equal, so the rows below that
// leave the caption as {} match it.
QString Caption(const QWidget* widget) {
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  return {};
}

// Checks the form as the rig constructs it, with no tick or click before. Each component is
// compared with its row in one loop, and the trace names the row that failed.
TEST(MainFormLayout, WindowAndComponentsAsDesigned) {
  FormRig rig;
  const ui::TMainForm& f = rig.form;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("UVRA - Utulity "));
  EXPECT_EQ(f.size(), QSize(558, 381));

  struct Component {
    const char* name;
    const QWidget* widget;
    const QWidget* parent;
    QRect geometry;  // relative to the parent's client area
    QString caption;
  };
  // The window is 558 wide, and GroupBox2 starts at x = 560 and Button1 at 736, so both lie wholly
  // beyond its right edge at this size. The status bar ends flush with the bottom: 362 + 19 = 381.
  const std::vector<Component> components = {
      {"StatusBar", f.StatusBar, &f, {0, 362, 558, 19}, {}},
      {"GroupBox4", f.GroupBox4, &f, {8, 8, 545, 345}, QStringLiteral("System State")},
      {"StateStringGrid", f.StateStringGrid, f.GroupBox4, {8, 23, 528, 313}, {}},
      {"GroupBox2", f.GroupBox2, &f, {560, 8, 441, 345}, QStringLiteral("Settings")},
      {"SettingsStringGrid", f.SettingsStringGrid, f.GroupBox2, {8, 23, 423, 273}, {}},
      {"ReadSettingsButton", f.ReadSettingsButton, f.GroupBox2, {16, 304, 145, 25}, QStringLiteral("Read Settings")},
      {"WriteSettingsButton", f.WriteSettingsButton, f.GroupBox2, {288, 304, 145, 25},
       QStringLiteral("Write Settings")},
      {"Button1", f.Button1, &f, {736, 312, 97, 25}, QStringLiteral("Cal Calc")},
  };
  for (const Component& c : components) {
    SCOPED_TRACE(c.name);
    // ASSERT rather than EXPECT, because the next lines dereference the pointer; a null one ends
    // the test here.
    ASSERT_NE(c.widget, nullptr);
    // The parent matters for the next check as well: the same numbers under another parent would
    // be another place in the window.
    EXPECT_EQ(c.widget->parentWidget(), c.parent);
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    EXPECT_EQ(Caption(c.widget), c.caption);
  }
  // "Cal Calc" lies above the settings group that it overlaps.
  const QObjectList& children = f.children();
  // Qt stacks sibling widgets in the order of the child list, later ones on top. If the button
  // came before the group, the group would cover it, since x 736 to 832 lies inside the group's
  // 560 to 1000.
  EXPECT_GT(children.indexOf(f.Button1), children.indexOf(f.GroupBox2));
  EXPECT_FALSE(f.ReadSettingsButton->autoDefault() || f.ReadSettingsButton->isDefault());
  EXPECT_FALSE(f.Button1->autoDefault() || f.Button1->isDefault());
}

TEST(MainFormLayout, TablesAsDesigned) {
  FormRig rig;
  struct Table {
    const char* name;
    const QTableWidget* grid;
    int cols, rows;
    int sectionWidth, sectionHeight;  // the design's cell sizes plus one grid line
    int fontPixels;
    bool bold;
  };
  const std::vector<Table> tables = {
      {"StateStringGrid", rig.form.StateStringGrid, 2, 12, 263, 26, 13, true},
      {"SettingsStringGrid", rig.form.SettingsStringGrid, 2, 16, 211, 17, 11, false},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.grid->columnCount(), t.cols);
    EXPECT_EQ(t.grid->rowCount(), t.rows);
    for (int col = 0; col < t.cols; ++col) EXPECT_EQ(t.grid->columnWidth(col), t.sectionWidth);
    for (int row = 0; row < t.rows; ++row) EXPECT_EQ(t.grid->rowHeight(row), t.sectionHeight);
    // pixelSize() returns -1 for a font set in points, so this also requires the size to have been
    // given in pixels.
    EXPECT_EQ(t.grid->font().pixelSize(), t.fontPixels);
    EXPECT_EQ(t.grid->font().bold(), t.bold);
    // isVisibleTo() asks whether the header would show if the table did, so the answer does not
    // depend on the window being on screen; isVisible() would be false for any child of an unshown
    // window.
    EXPECT_FALSE(t.grid->horizontalHeader()->isVisibleTo(t.grid));
    EXPECT_FALSE(t.grid->verticalHeader()->isVisibleTo(t.grid));
    // The sections can exceed the room by a pixel: 12 rows of 26 plus the border of 2 make 314 in
    // a table 313 high. With an as-needed policy that would be enough to bring up a scroll bar.
    EXPECT_EQ(t.grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(t.grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(t.grid->frameWidth(), 1) << "a single flat border";
    EXPECT_TRUE(t.grid->showGrid());
    // The fixed label column has the button-face colour.
    for (int row = 0; row < t.rows; ++row) {
      EXPECT_EQ(t.grid->item(row, 0)->background().color(), t.grid->palette().color(QPalette::Button));
    }
  }
}

TEST(MainFormLayout, TabOrderRunsThroughHiddenControlsToo) {
  FormRig rig;
  const ui::TMainForm& f = rig.form;
  std::vector<const QWidget*> tabStops;
  const QWidget* w = f.StateStringGrid;
  // Qt's focus chain is a ring, so the walk ends on returning to its start; testing the condition
  // last lets the first table be counted once. Visibility is not looked at, which keeps hidden
  // controls in the list.
  do {
    // TabFocus is one bit of the policy, also set in StrongFocus, hence the mask. isAncestorOf()
    // leaves out the form itself, which is part of the ring too.
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && f.isAncestorOf(w)) tabStops.push_back(w);
    w = w->nextInFocusChain();
  } while (w != f.StateStringGrid);
  const std::vector<const QWidget*> expected = {f.StateStringGrid, f.SettingsStringGrid, f.ReadSettingsButton,
                                                f.WriteSettingsButton, f.Button1};
  EXPECT_EQ(tabStops, expected);
  EXPECT_EQ(f.StatusBar->focusPolicy(), Qt::NoFocus);
}

TEST(MainFormLayout, FormCreateFillsLabelsAndFirstTexts) {
  FormRig rig;
  const QTableWidget& state = *rig.form.StateStringGrid;
  const QTableWidget& settings = *rig.form.SettingsStringGrid;
  struct Cell {
    const QTableWidget* grid;
    int col, row;
    const char* text;  // UTF-8
  };
  // Column 0 holds labels and column 1 values. Cells count down the rows: cell n has its voltage
  // in state row 5 - n, its fudge factor in settings row 12 - n and its measured voltage in row 16
  // - n. Cell 4 is thus in rows 1, 8 and 12, and its first measured text is 4 x 3.3 = 13.2.
  const std::vector<Cell> cells = {
      {&state, 0, 0, "Battery Voltage, V"},
      {&state, 0, 1, "Cell #4 Voltage, V"},
      {&state, 0, 2, "Cell #3 Voltage, V"},
      {&state, 0, 3, "Cell #2 Voltage, V"},
      {&state, 0, 4, "Cell #1 Voltage, V"},
      {&state, 0, 5, "Battery Temperature, °C"},
      {&state, 0, 6, "Highest Cell Voltage, V"},
      {&state, 0, 7, "Lowest Cell Voltage, V"},
      {&state, 0, 8, "Balancing Cell #1 connected to Cell #"},
      {&state, 0, 9, "Balancing Cell #2 connected to Cell #"},
      {&state, 0, 10, "Balancing Cycle Duration, sec."},
      {&state, 0, 11, "BMS Status"},
      {&settings, 0, 0, "Warning Cell Voltage, V"},
      {&settings, 0, 1, "Fault Cell Voltage, V"},
      {&settings, 0, 2, "Safe Cell Voltage, V"},
      {&settings, 0, 3, "Voltage Difference for cell balancing, V"},
      {&settings, 0, 4, "Warning Battery Temperature, °C"},
      {&settings, 0, 5, "Fault Battery Temperature, °C"},
      {&settings, 0, 6, "Minimal Balancing Cycle Duration, sec."},
      {&settings, 0, 7, "Maximum Balancing Cycle Duration, sec."},
      {&settings, 0, 8, "Fudge Factor For Cell #4"},
      {&settings, 0, 9, "Fudge Factor For Cell #3"},
      {&settings, 0, 10, "Fudge Factor For Cell #2"},
      {&settings, 0, 11, "Fudge Factor For Cell #1"},
      {&settings, 0, 12, "Measured Voltage #4, V"},
      {&settings, 0, 13, "Measured Voltage #3, V"},
      {&settings, 0, 14, "Measured Voltage #2, V"},
      {&settings, 0, 15, "Measured Voltage #1, V"},
      {&settings, 1, 12, "13.2"},
      {&settings, 1, 13, "9.9"},
      {&settings, 1, 14, "6.6"},
      {&settings, 1, 15, "3.3"},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.text);
    // CellText takes the column before the row, the reverse of QTableWidget::item(). The degree
    // sign is two bytes in UTF-8, so the text must be decoded as such to compare equal.
    EXPECT_EQ(ui::CellText(*cell.grid, cell.col, cell.row), QString::fromUtf8(cell.text));
  }
  // Twelve rows are the whole state table but only the first part of the settings table; its rows
  // 12 to 15 start with numbers and are covered by the list above.
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ui::CellText(settings, 1, row), QStringLiteral("-"));
    EXPECT_TRUE(ui::CellText(state, 1, row).isEmpty());
  }
  EXPECT_TRUE(rig.form.StatusText().isEmpty());
  // No transaction has run yet, so both of the form's blocks must still equal value-initialised
  // ones; the dashes in the table stand for settings not yet read.
  const protocol::TSettingsBlock zeroSettings{};
  const protocol::TStatusBlock zeroStatus{};
  EXPECT_EQ(rig.form.SettingsBlock.bytes, zeroSettings.bytes);
  EXPECT_EQ(rig.form.StatusBlock.bytes, zeroStatus.bytes);
}

}  // namespace
}  // namespace uitest
