// "Cal Calc" in the window: rows 8 to 11, SettingsBlock, and the message box.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "form_fixture.h"
#include "platform/number_text.h"
#include "protocol/byte_fields.h"
#include "ui/app_title.h"
#include "ui/message_box.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"

#include <algorithm>

namespace uitest {
namespace {

using protocol::TStatusBlock;

// Drives "Cal Calc" through a window on a simulated bus and checks the factor rows, the settings
// block and the boxes shown. Readings come from the status block, either written there directly or
// polled from the simulated controller, and the measured voltages from grid rows 12 to 15. The
// handler may first ask a question, answered by the rig's answerYes, then calculates from the
// battery row down to cell 1 and stops at the first arithmetic error. FactorRows returns its rows
// in that same order, so expected lists start with the battery factor.
std::vector<std::string> FactorRows(const ui::TMainForm& form) {
  std::vector<std::string> rows;
  for (int row = 8; row <= 11; ++row) rows.push_back(ui::CellString(*form.SettingsStringGrid, 1, row));
  return rows;
}

// Puts readings straight into the status block, so no adapter or poll is needed. The cell values
// are single cells, while the measured rows hold stacks counted from cell 1: 3.2, 3.3 and 3.25 are
// compared as 9.75, 6.55 and 3.25.
void SetReadings(ui::TMainForm& form, float battery, float cell3, float cell2, float cell1) {
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kBatteryVoltage, battery);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell3Voltage, cell3);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell2Voltage, cell2);
  protocol::WriteSingle(form.StatusBlock.bytes, TStatusBlock::kCell1Voltage, cell1);
}

TEST(CalCalc, RightAfterStartShowsDivisionByZeroAndTheStartValues) {
  FormRig rig;
  // The 9 must not survive: the calculation puts the start values 5, 4, 3 and 2 back before it
  // divides, and the zero battery reading then stops it at the first row.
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
  // Factor = start value * measured / reading: 5 * 13.2 / 13.0 = 5.0769, 4 * 9.9 / 9.75 = 4.0615,
  // 3 * 6.6 / 6.55 = 3.0229 and 2 * 3.3 / 3.25 = 2.0308.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "4.0615", "3.0229", "2.0308"}));
  const auto first = rig.form.SettingsBlock.bytes;

  rig.form.Button1Click();  // the same inputs give the same rows and factors
  // Had the second run started from the first one's factors, row 8 would show 5.1550.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "4.0615", "3.0229", "2.0308"}));
  EXPECT_EQ(rig.form.SettingsBlock.bytes, first);

  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.7");
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 12), "13.2");
  EXPECT_EQ(rig.form.StatusBlock.bytes, status);
  EXPECT_EQ(rig.form.StatusText(), QStringLiteral("unchanged"));
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_TRUE(rig.bus.Trace().empty());
}

TEST(CalCalc, AnErrorStillUpdatesTheRowsComputedBeforeIt) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 0.0f);
  rig.answerYes = true;  // 6.6 and 9.9 lie far from cells 1 to 2 and 1 to 3 read without cell 1
  rig.form.Button1Click();
  EXPECT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point division by zero"});
  // The first three rows divide by 13.0, 6.5 and 3.3, giving 4 * 9.9 / 6.5 = 6.0923 and 3 * 6.6 /
  // 3.3 = 6. Only cell 1 divides by zero, so its row keeps the start value 2.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "6.0923", "6.0000", "2.0000"}));
}

TEST(CalCalc, MeasuredTextsAreReadFromRows12To15) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 3.25f);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12, "26");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 15, "6.5");
  rig.answerYes = true;  // both lie twice the readings: asked first
  rig.form.Button1Click();
  EXPECT_EQ(rig.questionsAsked.size(), 1u);
  // 5 * 26 / 13 = 10 and 2 * 6.5 / 3.25 = 4; the two rows between still use the measured 9.9 and
  // 6.6.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"10.0000", "4.0615", "3.0229", "4.0000"}));
}

// Meter readings against the simulated controller's: far from them (or
// tinted), "Cal Calc" asks first, naming the rows, and No changes nothing.
TEST(CalCalc, AsksBeforeUsingReadingsFarFromTheControllersOwn) {
  struct Case {
    const char* name;
    double scale;             // of the true stack voltages
    bool reversed;            // #1 typed where #4 belongs and so on
    const char* firstText;    // replaces measured voltage #1 when set
    std::vector<std::string> asked;  // what the question names; empty: no question
  };
  const std::vector<Case> cases = {
      {"exact", 1.0, false, nullptr, {}},
      {"3 % off", 1.03, false, nullptr, {}},
      {"20 % off", 1.2, false, nullptr, {"Measured Voltage #4, V: ", "a typo?", "Measured Voltage #1, V: "}},
      {"reversed", 1.0, true, nullptr, {"Measured Voltage #4, V: ", "in the wrong order?"}},
      {"in millivolts", 1000.0, false, nullptr, {"in millivolts? Volts are expected"}},
      {"zero", 1.0, false, "0", {"Measured Voltage #1, V: 0 V is 100 % off the controller's reading of cell 1"}},
      {"1e39", 1.0, false, "1e39",
       {"These rows will not be used as they read:\n\nMeasured Voltage #1, V: Too large for a voltage",
        "Measured Voltage #1, V: 1e+39 V is over 1000 %"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormRig rig;
    rig.AddAdapter();
    rig.Ticks(2);  // a status block to compare with
    const auto& cells = rig.controller.TrueCellVoltages();
    std::array<double, 4> stacks{cells[0] + cells[1] + cells[2] + cells[3], cells[0] + cells[1] + cells[2],
                                 cells[0] + cells[1], cells[0]};  // #4 to #1
    // Row 12 then gets cell 1 alone and row 15 the whole battery.
    if (c.reversed) std::reverse(stacks.begin(), stacks.end());
    for (int k = 0; k < 4; ++k) {
      ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12 + k,
                        platform::FormatFixed(stacks[static_cast<std::size_t>(k)] * c.scale, 12, 4, '.'));
    }
    if (c.firstText != nullptr) ui::SetCellString(*rig.form.SettingsStringGrid, 1, 15, c.firstText);
    const auto block = rig.form.SettingsBlock.bytes;
    // Drops the polling traffic, so an empty trace afterwards proves that the click sent nothing.
    rig.bus.ClearTrace();

    rig.form.Button1->click();  // answered No

    EXPECT_TRUE(rig.bus.Trace().empty());
    if (c.asked.empty()) {
      // The streamed front() is evaluated only when the check fails, hence never on an empty list.
      EXPECT_TRUE(rig.questionsAsked.empty()) << rig.questionsAsked.front();
      // The factors depend on the simulated cells, so it is enough that the dashes are gone.
      EXPECT_NE(FactorRows(rig.form), (std::vector<std::string>{"-", "-", "-", "-"}));
      continue;
    }
    ASSERT_EQ(rig.questionsAsked.size(), 1u);
    for (const std::string& named : c.asked) EXPECT_NE(rig.questionsAsked[0].find(named), std::string::npos) << named;
    EXPECT_TRUE(rig.questionsAsked[0].ends_with("\n\nCalculate the factors anyway?"));
    EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(rig.form.SettingsBlock.bytes, block);
    EXPECT_TRUE(rig.shownMessages.empty());
  }
}

TEST(CalCalc, TintedRowsAreListedWithTheValuesUsedAndYesUsesThem) {
  FormRig rig;
  SetReadings(rig.form, 13.0f, 3.2f, 3.3f, 3.25f);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 15, "3,25");  // a comma where the locale has a full stop
  rig.form.Button1Click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(rig.questionsAsked[0],
            "These rows will not be used as they read:\n\n"
            "Measured Voltage #1, V: Not a number here: 3.3 will be used.\n\n"
            "Calculate the factors anyway?");
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"-", "-", "-", "-"}));

  rig.answerYes = true;
  rig.form.Button1Click();
  // With 3.3 in place of the unreadable text the factors equal those of the plain example: 2 * 3.3
  // / 3.25 = 2.0308.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0769", "4.0615", "3.0229", "2.0308"}));

  // Yes to a value too large for the arithmetic ends in the calculator's own box.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12, "1e39");
  rig.form.Button1Click();
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point overflow"});
  // 1e39 exceeds the largest single, about 3.4e38, and the battery row comes first, so every row
  // falls back to its start value.
  EXPECT_EQ(FactorRows(rig.form), (std::vector<std::string>{"5.0000", "4.0000", "3.0000", "2.0000"}));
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

TEST(CalCalc, DisabledAndInertWhileASettingsReadRuns) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(2);  // connected, and a status block to calibrate from
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 15, "3.35");
  int pressed = 0;
  // Runs from inside the exchange, where the window pumps while it waits. Pumps outside an
  // exchange are ignored.
  rig.pump.onPump = [&] {
    if (!rig.form.SettingsExchangeRunning()) return;
    EXPECT_FALSE(rig.form.Button1->isEnabled());
    rig.form.Button1->click();
    // click() on a disabled button does nothing, so the handler is also called directly to show
    // that it refuses by itself.
    rig.form.RunHandler([&rig] { rig.form.Button1Click(); });
    ++pressed;
  };
  rig.form.ReadSettingsButtonClick();
  // Without this the test would pass even if the callback never met a running exchange.
  ASSERT_GT(pressed, 0);
  EXPECT_TRUE(rig.form.Button1->isEnabled());
  const auto& held = rig.controller.Settings();
  EXPECT_EQ(rig.form.SettingsBlock.bytes, held.bytes);
  EXPECT_EQ(FactorRows(rig.form)[3], "2.0000");  // the controller's own factor, nothing calculated
  EXPECT_TRUE(rig.questionsAsked.empty());
  EXPECT_TRUE(rig.form.Feedback().UnwrittenRows().empty());
}

}  // namespace
}  // namespace uitest
