// "Read Settings": fetch the controller's settings block and show its twelve fields.

#include "model/device/exchange.h"
#include "model/settings/settings_texts.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/tables/settings_questions.h"
#include "ui/tables/table_rows.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

using rows::kSettingsRowCount;
constexpr const char* kReading = "-";

}  // namespace

void TMainForm::ReadSettingsButtonClick() {
  // A click that arrives while another settings exchange waits is not run.
  if (SettingsExchangeRunning()) return;
  if (!ConfirmReplacingEdits(*SettingsStringGrid, feedback_->UnwrittenRows(), askQuestion_)) return;
  // With no written factors still on their way through the polls, the
  // readings shown were made with the factors the controller holds, which
  // this read brings: "Cal Calc" may use them at once.
  const bool factorsSettled = readingFactors_ == requestedWithFactors_ && requestedWithFactors_ == heldFactors_;
  model::SettingsReadOutcome outcome;
  {
    const ExchangeGuard::Running exchange = exchangeGuard_->Begin("read");
    // The chart shows the time without polls as this pause, not as a line.
    Chart->PausePolls(model::Hole::SettingsRead);
    outcome = ReadSettings();
  }
  if (outcome.Succeeded() && factorsSettled) readingFactors_ = requestedWithFactors_ = heldFactors_;
  // Timer and cursor are back by now; polls go on behind the box.
  if (!outcome.Succeeded()) reportError_(outcome.FailureMessage());
}

model::SettingsReadOutcome TMainForm::ReadSettings() {
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);
  model::SettingsRowTexts before;
  for (int row = 0; row < kSettingsRowCount; ++row) {
    before[static_cast<std::size_t>(row)] = CellString(*SettingsStringGrid, 1, row);
    SetCellString(*SettingsStringGrid, 1, row, kReading);
  }

  const model::SettingsReadOutcome outcome = model::ReadSettings(usb_, Reply, SettingsBlock, WindowHooks());
  log_.SettingsRead(outcome, SettingsBlock);
  if (outcome.Succeeded()) {
    settingsReadOnce_ = true;
    heldFactors_ = model::FudgeFactorsOf(SettingsBlock);
    alarmNotifier_.SettingsRead(SettingsBlock);
    const model::SettingsRowTexts texts = model::SettingsTexts(SettingsBlock, DecimalSeparator());
    for (int row = 0; row < kSettingsRowCount; ++row) {
      SetCellString(*SettingsStringGrid, 1, row, texts[static_cast<std::size_t>(row)]);
    }
    feedback_->ShowRowsAsRead();
  } else {
    // Nothing came to show: the rows get back what they showed, so nothing
    // stale passes for the controller's and nothing typed is lost. A row
    // typed into during the read keeps its new text.
    for (int row = 0; row < kSettingsRowCount; ++row) {
      if (CellString(*SettingsStringGrid, 1, row) == kReading) {
        SetCellString(*SettingsStringGrid, 1, row, before[static_cast<std::size_t>(row)]);
      }
    }
  }
  SetUSBTimerEnabled(true);
  Screen.SetCursor(TCursor::crDefault);
  return outcome;
}

}  // namespace ui
