// The settings rules before the window's write: the same table of cases as
// uvra-cli's settings set, each broken rule named in the question before the
// write, No sending nothing, Yes writing the block as typed.

#include <memory>
#include <string>

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "model/settings/settings_texts.h"
#include "settings_exchange_rig.h"
#include "settings_rule_cases.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

TEST(SettingsRules, BrokenRulesAreAskedAboutBeforeAWriteAndNoSendsNothing) {
  for (const testsupport::SettingsRuleCase& c : testsupport::kSettingsRuleCases) {
    SCOPED_TRACE(c.what);
    auto rig = std::make_unique<ExchangeRig>();
    rig->AddSteeredAdapter();
    rig->Connect();
    rig->form.ReadSettingsButton->click();
    for (const auto& [row, text] : c.rows) ui::SetCellString(*rig->form.SettingsStringGrid, 1, row, text);
    model::SettingsRowTexts texts;
    for (int row = 0; row < 12; ++row) texts[static_cast<std::size_t>(row)] = SettingsColumn(rig->form, row, row)[0];
    protocol::TSettingsBlock expected = rig->form.SettingsBlock;
    model::ParseSettingsRows(expected, texts, '.');
    rig->bus.ClearTrace();

    if (c.broken.empty()) {
      rig->form.WriteSettingsButton->click();
      EXPECT_TRUE(rig->questionsAsked.empty()) << rig->questionsAsked.front();
      EXPECT_EQ(rig->controller.Settings().bytes, expected.bytes);
      EXPECT_TRUE(rig->reportedErrors.empty());
      continue;
    }

    const protocol::TSettingsBlock before = rig->form.SettingsBlock;
    rig->answerYes = false;
    rig->form.WriteSettingsButton->click();
    ASSERT_EQ(rig->questionsAsked.size(), 1u);
    const std::string& question = rig->questionsAsked[0];
    EXPECT_EQ(question.rfind("These settings can never be right:\n\n", 0), 0u) << question;
    EXPECT_EQ(question.find("will not be written as they read"), std::string::npos) << question;
    for (const std::string& said : c.said) EXPECT_NE(question.find(said), std::string::npos) << question;
    EXPECT_TRUE(rig->bus.Trace().empty());
    EXPECT_EQ(rig->form.SettingsBlock.bytes, before.bytes);
    EXPECT_EQ(rig->controller.Settings().bytes, before.bytes);
    EXPECT_TRUE(rig->form.USBTimerEnabled());
    EXPECT_EQ(rig->form.Screen.Cursor(), ui::TCursor::crDefault);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(ui::CellString(*rig->form.SettingsStringGrid, 1, row), text);

    rig->answerYes = true;
    rig->form.WriteSettingsButton->click();
    EXPECT_EQ(rig->questionsAsked.size(), 2u);
    EXPECT_EQ(rig->controller.Settings().bytes, expected.bytes);
    EXPECT_TRUE(rig->reportedErrors.empty());
  }
}

// Rows that will not be written as typed and broken rules share one
// question: the rules judge what is sent, the default or the wrapped value.
TEST(SettingsRules, MarkedRowsAndBrokenRulesAreOneQuestion) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  rig.form.ReadSettingsButton->click();
  rig.bus.ClearTrace();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 4, "300");  // 44 is written, above the fault's 40
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 5, "40");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 11, "1e-50");  // written as zero
  rig.answerYes = false;
  rig.form.WriteSettingsButton->click();

  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(rig.questionsAsked[0],
            "These rows will not be written as they read:\n\n"
            "Warning Battery Temperature, \u00B0C: 300 does not fit 0 to 255: 44 will be written.\n"
            "Fudge Factor For Cell #1: Too small for this field: 0.0000 will be written.\n\n"
            "These settings can never be right:\n\n"
            "Warning Battery Temperature, \u00B0C is 44, above Fault Battery Temperature, \u00B0C 40: a warning must "
            "come no later than the fault.\n"
            "Fudge Factor For Cell #1 is 0.0000, and a calibration factor must be above zero.\n\n"
            "Write the settings anyway?");
  EXPECT_TRUE(rig.bus.Trace().empty());
}

// Before any read the defaults go out, and they keep every rule; a row too
// large for its field stops the write anyway, so no rule is asked about.
TEST(SettingsRules, TheDefaultsKeepTheRulesAndATooLargeRowLeavesThemOut) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  rig.form.WriteSettingsButton->click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("No settings have been read"), std::string::npos);

  rig.questionsAsked.clear();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "-1");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 1, "1e39");
  rig.answerYes = false;
  rig.form.WriteSettingsButton->click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(rig.questionsAsked[0].find("can never be right"), std::string::npos) << rig.questionsAsked[0];
}

}  // namespace
}  // namespace uitest
