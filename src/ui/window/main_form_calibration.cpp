// Button1Click: "Cal Calc": new calibration factors from the measured voltages.

#include "model/calibration/calibration.h"
#include "model/calibration/calibration_check.h"
#include "model/calibration/stack_readings.h"
#include "platform/number_text.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/tables/settings_questions.h"
#include "ui/tables/table_rows.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

using rows::kFirstFactorRow;
using rows::kFirstMeasuredRow;

}  // namespace

void TMainForm::Button1Click() {
  // Nothing it computed would survive the read that ends a settings exchange.
  if (SettingsExchangeRunning()) return;
  // Tinted or implausible meter readings are used only when the technician says so.
  if (!ConfirmMeasuredVoltages(*SettingsStringGrid, StatusBlock, DecimalSeparator(), askQuestion_)) return;
  std::array<std::string, 4> measured;
  for (int k = 0; k < 4; ++k) measured[static_cast<std::size_t>(k)] = CellString(*SettingsStringGrid, 1, kFirstMeasuredRow + k);

  // The readings were made with the factors the controller held then, not
  // with any typed into rows 8 to 11 and not yet written.
  const model::FudgeFactors result = model::CalculateFudgeFactors(StatusBlock, measured, DecimalSeparator(), readingFactors_);
  SettingsBlock.SetFudgeFactor4(result.factor4);
  SettingsBlock.SetFudgeFactor3(result.factor3);
  SettingsBlock.SetFudgeFactor2(result.factor2);
  SettingsBlock.SetFudgeFactor1(result.factor1);
  if (result.error) showMessage_(*result.error);

  // The rows show the block's factors, whatever the box's wait let happen.
  const std::array<float, 4> factors{SettingsBlock.FudgeFactor4(), SettingsBlock.FudgeFactor3(),
                                     SettingsBlock.FudgeFactor2(), SettingsBlock.FudgeFactor1()};
  for (int k = 0; k < 4; ++k) {
    SetCellString(*SettingsStringGrid, 1, kFirstFactorRow + k,
                  platform::FormatFixed(factors[static_cast<std::size_t>(k)], 7, 4, DecimalSeparator()));
    feedback_->ShowUnwritten(kFirstFactorRow + k);
  }
  if (result.error) return;
  // Written and verified, these factors are then checked against the meter values.
  const model::StackVoltages meter = model::MeterValues(measured, DecimalSeparator());
  calibrationFollowUp_.Calculated(meter, FactorRows());
  log_.Calibrated({.time = {},
                   .tool = {},
                   .adapter = usb_.AdapterConnected() ? usb_.OpenedAdapter() : USB::AdapterIdentity{},
                   .measured = meter,
                   .readingsBefore = model::StackReadings(StatusBlock),
                   .factorsBefore = readingFactors_,
                   .factors = {result.factor4, result.factor3, result.factor2, result.factor1}});
}

}  // namespace ui
