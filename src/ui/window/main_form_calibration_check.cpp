// The check after a calibration, shown on the factor rows 8 to 11 without a
// box: every row's tooltip gets the one-line summary, and a row whose
// quantity failed is tinted like the table's other marks. While it takes its
// readings and once it has ended, a note in the status bar says so in words.

#include "model/calibration/calibration_check.h"
#include "model/calibration/check_progress_text.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/tables/table_rows.h"
#include "ui/window/main_form.h"
#include "ui/window/status_note.h"

namespace ui {
namespace {

using rows::kFirstFactorRow;

}  // namespace

model::FactorRowTexts TMainForm::FactorRows() const {
  model::FactorRowTexts texts;
  for (int k = 0; k < rows::kFactorRowCount; ++k) {
    texts[static_cast<std::size_t>(k)] = CellString(*SettingsStringGrid, rows::kValueColumn, kFirstFactorRow + k);
  }
  return texts;
}

void TMainForm::ShowCalibrationCheck(const model::CheckResult& result) {
  // Row 8 (cell 4's factor) goes with the battery, row 11 with cell 1.
  std::array<bool, 4> failed{};
  for (std::size_t k = 0; k < model::kCheckQuantities; ++k) {
    failed[model::kCheckQuantities - 1 - k] = result.quantities[k].verdict != model::CheckVerdict::Pass;
  }
  feedback_->ShowCalibrationCheck(model::CheckSummary(result), failed);
}

void TMainForm::ShowCheckProgress() {
  const model::CheckProgress& progress = calibrationFollowUp_.Progress();
  CalibrationCheckNote->Show(QString::fromStdString(model::CheckProgressLine(progress)),
                             QString::fromStdString(model::CheckProgressDetail(progress)));
}

}  // namespace ui
