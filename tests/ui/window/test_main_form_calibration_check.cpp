// The check after a calibration in the window: the polls after a verified
// "Write Settings" that carried "Cal Calc"'s factors bring its samples; the
// result goes to the factor rows' tooltips, failed rows tinted, no box; a
// note in the status bar tells how the check stands, in plain words.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "form_fixture.h"
#include "sim/simulated_bus.h"
#include "ui/tables/grid_cells.h"
#include "ui/window/status_note.h"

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

  // The status bar's note: its whole text, empty while it is hidden.
  std::string Note() const {
    const ui::StatusNote& note = *rig.form.CalibrationCheckNote;
    return note.isHidden() ? std::string() : note.FullText().toStdString();
  }

  // "Cal Calc" on the true voltages, its factors written.
  void CalibrateAndWrite() {
    rig.Ticks(2);
    TypeTrueVoltages();
    rig.form.Button1Click();
    Write();
  }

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

TEST_F(CalibrationCheckWindow, TheStatusBarSaysTheCheckRunsAndThatItPassed) {
  rig.form.show();
  EXPECT_EQ(Note(), "");
  rig.Ticks(2);
  TypeTrueVoltages();
  rig.form.Button1Click();
  EXPECT_EQ(Note(), "") << "nothing is checked before the write";
  Write();
  EXPECT_EQ(Note(), "Calibration check running: 0 of 10");
  EXPECT_TRUE(rig.form.CalibrationCheckNote->isVisible());
  EXPECT_EQ(rig.form.CalibrationCheckNote->parentWidget(), rig.form.StatusBar);
  EXPECT_EQ(rig.form.CalibrationCheckNote->focusPolicy(), Qt::NoFocus);
  rig.Ticks(1);  // only asks for the first block after the write
  EXPECT_EQ(Note(), "Calibration check running: 0 of 10");
  rig.Ticks(4);
  EXPECT_EQ(Note(), "Calibration check running: 4 of 10");
  rig.Ticks(7);
  EXPECT_EQ(Note(), "Calibration check passed");
  // The errors against the meter stand in its tooltip, as on the factor rows.
  EXPECT_EQ(rig.form.CalibrationCheckNote->toolTip().toStdString(), ToolTip(11));
  // The link's message stays the status bar's own.
  EXPECT_TRUE(rig.form.StatusText().endsWith(QStringLiteral(" bytes received")));

  // It stays while the controller holds the factors it is about, a write of
  // other rows included; factors written over take it away.
  rig.Ticks(20);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 3, "0.0600");
  Write();
  EXPECT_EQ(Note(), "Calibration check passed");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 11, "2.0100");
  Write();
  EXPECT_EQ(Note(), "");
  EXPECT_TRUE(rig.form.CalibrationCheckNote->isHidden());
}

TEST_F(CalibrationCheckWindow, TheStatusBarNamesWhatFailed) {
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 3, "1");  // no balancing cycle for the offset
  Write();
  rig.controller.stackOffset = {0, 0.25, 0, 0};
  rig.Ticks(1);
  CalibrateAndWrite();
  rig.Ticks(11);
  EXPECT_EQ(Note(), "Calibration check failed: cells 1-2 off");
  EXPECT_EQ(rig.form.CalibrationCheckNote->toolTip().toStdString(), ToolTip(10));
}

TEST_F(CalibrationCheckWindow, TheStatusBarSaysWhenTheCheckCouldNotRun) {
  // The controller stops answering during the check: it gives up after ten polls, not before.
  CalibrateAndWrite();
  rig.Ticks(4);
  EXPECT_EQ(Note(), "Calibration check running: 3 of 10");
  rig.bus.Unplug(sim::kAdapterPath);
  rig.Ticks(4);
  EXPECT_EQ(Note(), "Calibration check running: 3 of 10");
  rig.Ticks(6);
  EXPECT_EQ(Note(), "Calibration check could not run: no status reply for 10 polls");
  rig.bus.PlugIn(sim::kAdapterPath);
  rig.Ticks(15);
  EXPECT_EQ(Note(), "Calibration check could not run: no status reply for 10 polls");
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(ToolTip(row), "") << row;

  // A new calibration whose write is not verified.
  rig.Ticks(2);
  TypeTrueVoltages();
  rig.form.Button1Click();
  rig.controller.answering = false;  // the read-back gets no reply
  rig.form.WriteSettingsButtonClick();
  ASSERT_FALSE(rig.reportedErrors.empty());
  EXPECT_EQ(Note(), "Calibration check could not run: the new factors were not written and verified");
  rig.reportedErrors.clear();

  // A running check cut short by another write.
  rig.controller.answering = true;
  rig.form.Button1Click();
  Write();
  rig.Ticks(3);
  EXPECT_EQ(Note(), "Calibration check running: 2 of 10");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 3, "0.0600");
  Write();
  EXPECT_EQ(Note(), "Calibration check could not run: settings written again before it ended");
}

TEST_F(CalibrationCheckWindow, TheNoteLeavesTheLinksMessageItsRoom) {
  rig.form.show();
  const QFontMetrics metrics(rig.form.StatusBar->font());
  const QString longest = QStringLiteral("No connection to N-ORBE QL5 USB Adapter to close");
  CalibrateAndWrite();
  rig.bus.Unplug(sim::kAdapterPath);
  rig.Ticks(12);
  const std::string whole = "Calibration check could not run: no status reply for 10 polls";
  ASSERT_EQ(Note(), whole);
  EXPECT_EQ(rig.form.StatusText(), longest);
  QApplication::processEvents();
  const ui::StatusNote& note = *rig.form.CalibrationCheckNote;
  // At the design size the note is cut short, the whole of it in its tooltip.
  EXPECT_LT(metrics.horizontalAdvance(longest) + 8, note.geometry().left());
  EXPECT_TRUE(rig.form.StatusBar->rect().contains(note.geometry()));
  EXPECT_NE(note.text().toStdString(), whole);
  EXPECT_TRUE(note.text().endsWith(QChar(0x2026))) << note.text().toStdString();
  EXPECT_EQ(note.toolTip().toStdString(), whole);
  // Maximized, it is shown whole.
  rig.form.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.width() > 558; }, 1000));
  QApplication::processEvents();
  EXPECT_EQ(note.text().toStdString(), whole);
  EXPECT_TRUE(rig.form.StatusBar->rect().contains(note.geometry()));
}

}  // namespace
}  // namespace uitest
