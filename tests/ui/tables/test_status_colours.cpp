// "WARNING" and "FAULT" in the "BMS Status" row stand out: the cell is drawn
// in the warning or the error colour; its text stays the status display's.

#include <optional>

#include <QTableWidget>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/feedback_colours.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

TEST(StatusColours, StateRowTakesTheColourOfWhatTheControllerReports) {
  FormRig rig;
  rig.AddAdapter();
  const QPalette palette = rig.form.StateStringGrid->palette();
  struct Case {
    float temperature;  // the controller warns from 40 and faults from 50 degrees
    const char* text;
    std::optional<QColor> colour;
  };
  const std::vector<Case> cases = {
      {45.0f, "Idling, WARNING", ui::WarningColour(palette)},
      {55.0f, "Idling, WARNING, FAULT", ui::ErrorColour(palette)},
      {25.0f, "Idling", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rig.controller.SetTrueTemperature(c.temperature);
    rig.Ticks(2);
    const QTableWidgetItem& state = *rig.form.StateStringGrid->item(11, 1);
    EXPECT_EQ(state.text().toStdString(), c.text);
    if (c.colour) {
      EXPECT_EQ(state.foreground().color(), *c.colour);
    } else {
      EXPECT_FALSE(state.data(Qt::ForegroundRole).isValid()) << "the table's own text colour";
    }
    // Only the state row is coloured.
    EXPECT_FALSE(rig.form.StateStringGrid->item(10, 1)->data(Qt::ForegroundRole).isValid());
  }
}

}  // namespace
}  // namespace uitest
