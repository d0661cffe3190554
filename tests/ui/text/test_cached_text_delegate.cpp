// The status table's cell painter draws exactly what the standard delegate
// draws: the whole table compared pixel for pixel, with the texts of a poll,
// after they change, with one kept text drawn in two cells, with a selection
// and the focus, and with texts too long for their cell. The readings, drawn
// from glyphs shaped once per font, also in other fonts and over a charge
// cycle of the simulated battery with either decimal separator.

#include <gtest/gtest.h>

#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "form_fixture.h"
#include "model/status/status_texts.h"
#include "reading_fonts.h"
#include "sim/controller_model.h"
#include "ui/tables/grid_cells.h"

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

TEST(CachedTextDelegate, DrawsReadingsInOtherFontsAsTheStandardDelegate) {
  FormRig rig;
  rig.form.show();
  QTableWidget& grid = *rig.form.StateStringGrid;
  for (const QFont& font : ReadingFonts(grid.font())) {
    SCOPED_TRACE(font.toString().toStdString());
    grid.setFont(font);
    for (std::size_t first = 0; first < kReadings.size(); first += model::kStatusRowCount) {
      for (int row = 0; row < static_cast<int>(model::kStatusRowCount); ++row) {
        const std::size_t reading = (first + static_cast<std::size_t>(row)) % kReadings.size();
        ui::SetCellText(grid, 1, row, kReadings[reading]);
      }
      ExpectSamePixels(grid, "readings");
    }
  }
}

TEST(CachedTextDelegate, DrawsAChargeCycleAsTheStandardDelegate) {
  FormRig rig;
  rig.form.show();
  QTableWidget& grid = *rig.form.StateStringGrid;
  sim::ControllerModel battery{7};
  battery.StartChargeCycle(7);
  for (int poll = 0; poll < 40; ++poll) {
    // Ten minutes between the compared polls: charging, balancing and resting.
    for (int step = 0; step < 750; ++step) battery.Step();
    const auto texts = model::StatusTexts(battery.CurrentStatus(), poll % 2 == 0 ? '.' : ',');
    SetColumn(grid, {texts.begin(), texts.end()});
    ExpectSamePixels(grid, ("poll " + std::to_string(poll)).c_str());
  }
}

}  // namespace
}  // namespace uitest
