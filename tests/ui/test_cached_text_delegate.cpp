// The status table's cell painter draws exactly what the standard delegate
// draws: the whole table compared pixel for pixel, with the texts of a poll,
// after they change, with one kept text drawn in two cells, with a selection
// and the focus, and with texts too long for their cell.

#include <gtest/gtest.h>

#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "form_fixture.h"
#include "ui/grid_cells.h"

namespace uitest {
namespace {

QImage Picture(QTableWidget& grid) { return grid.grab().toImage(); }

// The table as the window's own delegate paints it, then as the standard one does.
void ExpectSamePixels(QTableWidget& grid, const char* situation) {
  SCOPED_TRACE(situation);
  const QImage cached = Picture(grid);
  QAbstractItemDelegate* own = grid.itemDelegate();
  QStyledItemDelegate standard;
  grid.setItemDelegate(&standard);
  const QImage reference = Picture(grid);
  grid.setItemDelegate(own);
  ASSERT_EQ(cached.size(), reference.size());
  EXPECT_TRUE(cached == reference) << "the cached texts are drawn differently";
}

void SetColumn(QTableWidget& grid, const std::vector<std::string>& texts) {
  for (std::size_t row = 0; row < texts.size(); ++row) ui::SetCellString(grid, 1, static_cast<int>(row), texts[row]);
}

TEST(CachedTextDelegate, DrawsTheStatusTableAsTheStandardDelegate) {
  FormRig rig;
  rig.form.show();
  QTableWidget& grid = *rig.form.StateStringGrid;
  ASSERT_EQ(dynamic_cast<QStyledItemDelegate*>(grid.itemDelegate()) != nullptr, true);

  SetColumn(grid, {"13.21", "3.30   [811]", "3.25   [798]", "3.50   [860]", "3.15   [774]", "-5   [612]",
                   "#2  @3.50", "#1  @3.15", "#2", "#0", "300", "Balancing cells, WARNING"});
  ExpectSamePixels(grid, "a poll's texts");

  SetColumn(grid, {"13.22", "3.31   [812]", "3,25   [798]", "", "3.16   [775]", "-128   [65535]", "#255  @-INF",
                   "#1  @NAN", "#2", "#2", "65535", "Idling, WARNING, FAULT"});
  ExpectSamePixels(grid, "texts changed, one cleared, one shown in two cells");

  ui::SetCellString(grid, 1, 3, std::string(60, '8'));
  ui::SetCellString(grid, 0, 3, "Cell #2 Voltage, V");
  ExpectSamePixels(grid, "a text longer than its cell");

  grid.setFocus();
  grid.setCurrentCell(4, 1);
  grid.setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 1), true);
  ExpectSamePixels(grid, "a selection and the current cell");

  grid.clearFocus();
  ExpectSamePixels(grid, "the selection without the focus");
}

}  // namespace
}  // namespace uitest
