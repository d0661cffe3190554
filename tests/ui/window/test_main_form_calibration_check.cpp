// The check after a calibration in the window: the polls after a verified
// "Write Settings" that carried "Cal Calc"'s factors bring its samples; the
// result goes to the factor rows' tooltips, failed rows tinted, no box.

#include <gtest/gtest.h>

#include <QTableWidget>

#include "form_fixture.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

class CalibrationCheckWindow : public ::testing::Test {
 protected:
  CalibrationCheckWindow() {
    rig.controller.drifting = false;  // a battery at rest
    rig.AddAdapter();
    rig.form.ReadSettingsButtonClick();
  }

  // The meter's values for the simulated battery, into rows 12 (battery) to 15 (cell 1).
  void TypeTrueVoltages() {
    double stack = 0;
    std::array<double, 4> stacks{};
    for (std::size_t k = 0; k < 4; ++k) stacks[k] = stack += rig.controller.TrueCellVoltages()[k];
    for (int k = 0; k < 4; ++k) {
      ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12 + k, std::to_string(stacks[static_cast<std::size_t>(3 - k)]));
    }
  }

  void Write() {
    rig.form.WriteSettingsButtonClick();
    ASSERT_TRUE(rig.reportedErrors.empty()) << rig.reportedErrors.front();
  }

  std::string ToolTip(int row) const {
    return rig.form.SettingsStringGrid->item(row, 1)->toolTip().toStdString();
  }
  bool Tinted(int row) const { return rig.form.SettingsStringGrid->item(row, 1)->data(Qt::BackgroundRole).isValid(); }

  FormRig rig;
};

TEST_F(CalibrationCheckWindow, ResultAfterTheTenthBlockAskedForAfterTheWrite) {
  rig.Ticks(2);  // readings for "Cal Calc"
  TypeTrueVoltages();
  rig.form.Button1Click();
  Write();
  // The first poll after the write only asks; the next ten bring the samples.
  for (int tick = 1; tick <= 10; ++tick) {
    rig.Ticks(1);
    ASSERT_EQ(ToolTip(11), "") << "after poll " << tick;
  }
  rig.Ticks(1);
  const std::string summary = ToolTip(11);
  EXPECT_EQ(summary.rfind("Cell 1: ", 0), 0u) << summary;
  EXPECT_TRUE(summary.ends_with(", within 5 mV")) << summary;
  for (int row = 8; row <= 11; ++row) {
    EXPECT_EQ(ToolTip(row), summary);
    EXPECT_FALSE(Tinted(row)) << row;
  }
  EXPECT_TRUE(rig.shownMessages.empty());
  EXPECT_TRUE(rig.questionsAsked.empty());

  // The same factors written again are no new calibration: no second check.
  // (The write's read-back clears and refills the rows, which ends the first
  // result's marks.)
  Write();
  rig.Ticks(30);
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(ToolTip(row), "") << row;
}

TEST_F(CalibrationCheckWindow, NoCheckAfterAWriteOfFactorsNotFromCalCalc) {
  rig.Ticks(2);
  TypeTrueVoltages();
  rig.form.Button1Click();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 11, "2.0100");  // typed over "Cal Calc"'s factor
  Write();
  rig.Ticks(30);
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(ToolTip(row), "") << row;
}

TEST_F(CalibrationCheckWindow, TheRowOfAQuantityOffByMoreThanTheToleranceIsTinted) {
  // An offset makes neighbouring cells read apart: no balancing cycle for it.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 3, "1");
  Write();
  rig.controller.stackOffset = {0, 0.25, 0, 0};  // on cells 1-2
  rig.Ticks(3);
  TypeTrueVoltages();
  rig.form.Button1Click();
  Write();
  rig.Ticks(11);
  const std::string summary = ToolTip(10);
  EXPECT_NE(summary.find("cells 1-2 off by more than 5 mV"), std::string::npos) << summary;
  EXPECT_TRUE(Tinted(10));
  for (const int row : {8, 9, 11}) EXPECT_FALSE(Tinted(row)) << row;
  EXPECT_TRUE(rig.shownMessages.empty());
}

}  // namespace
}  // namespace uitest
