// "Cal Calc" in the window: rows 8 to 11, SettingsBlock, and the message box.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "form_fixture.h"
#include "protocol/byte_fields.h"
#include "ui/app_title.h"
#include "ui/grid_cells.h"
#include "ui/message_box.h"

namespace uitest {
namespace {

using protocol::TStatusBlock;

// Column 1 of rows 8 to 11 as text, so [0] belongs to FudgeFactor4 and [3] to FudgeFactor1.
std::vector<std::string> FactorRows(const ui::TMainForm& form) {
  std::vector<std::string> rows;
  for (int row = 8; row <= 11; ++row) rows.push_back(ui::CellString(*form.SettingsStringGrid, 1, row));
  return rows;
}

// Writes the voltages straight into the form's status block as single-precision fields, so a test
// needs neither an adapter nor a poll.
void SetReadings(ui::TMainForm& form, float battery, float cell3, float cell2, float cell1) {
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kBatteryVoltage, battery);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell3Voltage, cell3);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell2Voltage, cell2);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell1Voltage, cell1);
}

// With no status received the first divisor is zero. By then the start values 5, 4, 3 and 2 are
// already in the rows and in the block, so the 9 set beforehand is replaced and takes no part.
TEST(CalCalc, RightAfterStartShowsDivisionByZeroAndTheStartValues) {
  FormRig rig;
  rig.form.SettingsBlock.SetFudgeFactor4(9.0f);  // as if a read had filled it
  rig.form.Button1Click();
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point division by zero"});
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0000", "4.0000", "3.0000", "2.0000"}));
  EXPECT_EQ(rig.form.SettingsBlock.FudgeFactor4(), 5.0f);
  EXPECT_EQ(rig.form.SettingsBlock.FudgeFactor1(), 2.0f);
  EXPECT_TRUE(rig.bus.Trace().empty());
}

TEST(CalCalc, ExampleReadingsGiveTheFactorsAndTouchNothingElse) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 3.25f);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.7");
  const auto status = rig.form.StatusBlock.bytes;
  rig.form.SetStatusText(QStringLiteral("unchanged"));

  rig.form.Button1Click();
  EXPECT_TRUE(rig.shownMessages.empty());
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "4.0615", "3.0229", "2.0308"}));
  const auto first = rig.form.SettingsBlock.bytes;

  // Every press begins from the start values; going on from the last result would give 5.0769 *
  // 13.2 / 13.0 = 5.1550 in row 8.
  rig.form.Button1Click();  // the same inputs give the same rows and factors
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "4.0615", "3.0229", "2.0308"}));
  EXPECT_EQ(rig.form.SettingsBlock.bytes, first);

  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.7");
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 12), "13.2");
  EXPECT_EQ(rig.form.StatusBlock.bytes, status);
  EXPECT_EQ(rig.form.StatusText(), QStringLiteral("unchanged"));
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_TRUE(rig.bus.Trace().empty());
}

// Only row 11 divides by cell 1 alone. With that cell at 0 the rows above still have divisors, 4 *
// 9.9 / 6.5 = 6.0923 and 3 * 6.6 / 3.3 = 6.0000, while row 11 keeps its start value.
TEST(CalCalc, AnErrorStillUpdatesTheRowsComputedBeforeIt) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 0.0f);
  rig.form.Button1Click();
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point division by zero"});
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "6.0923", "6.0000", "2.0000"}));
}

// 26 / 13.0 doubles the 5 and 6.5 / 3.25 doubles the 2; the rows between stay as they were, so
// each measured text feeds one factor.
TEST(CalCalc, MeasuredTextsAreReadFromRows12To15) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 3.25f);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12, "26");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 15, "6.5");
  rig.form.Button1Click();
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"10.0000", "4.0615", "3.0229", "4.0000"}));
}

TEST(CalCalc, TheMessageBoxIsPlainWithOneOkButton) {
  const auto box = ui::MakeMessageBox("Floating point overflow");
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8(ui::kAppTitle));
  EXPECT_EQ(box->text(), QStringLiteral("Floating point overflow"));  // no full stop added
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->parentWidget(), nullptr);  // centred on the screen, not on the window
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(CalCalc, PressedDuringASettingsReadIsOverwrittenByTheReadsFinalStep) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(2);  // connected, and a status block to calibrate from
  bool pressed = false;
  rig.pump.onPump = [&] {
    // The pump hook can run many times in one read; the flag keeps it to a single press, made
    // while the exchange is under way.
    if (!pressed && rig.form.SettingsExchangeRunning()) {
      pressed = true;
      rig.form.Button1->click();
    }
  };
  rig.form.ReadSettingsButtonClick();
  // Without a press during the read, the comparisons below would hold for the read alone and prove
  // nothing.
  ASSERT_TRUE(pressed);
  const auto& held = rig.controller.Settings();
  EXPECT_EQ(rig.form.SettingsBlock.FudgeFactor4(), held.FudgeFactor4());
  EXPECT_EQ(FactorRows(rig.form)[0], "5.0000");  // the controller's own factor, not the calculated one
}

}  // namespace
}  // namespace uitest
