// "Read Settings": fetch the controller's settings block and show its twelve fields.

#include "model/exchange.h"
#include "model/settings_texts.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"
#include "ui/settings_exchange.h"

namespace ui {

void TMainForm::ReadSettingsButtonClick() {
  // A click that arrives while another settings exchange waits is not run.
  if (SettingsExchangeRunning()) return;
  SettingsExchange exchange(*this);
  ReadSettings();
}

void TMainForm::ReadSettings() {
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);
  for (int row = 0; row < static_cast<int>(protocol::kSettingsRowCount); ++row) {
    SetCellString(*SettingsStringGrid, 1, row, "-");
  }

  const model::SettingsReadOutcome outcome = model::ReadSettings(usb_, Reply, SettingsBlock, WindowHooks());
  if (outcome.fetched) {
    const model::SettingsRowTexts texts = model::SettingsTexts(SettingsBlock, DecimalSeparator());
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
      SetCellString(*SettingsStringGrid, 1, row, texts[static_cast<std::size_t>(row)]);
    }
  }
  SetUSBTimerEnabled(true);
  Screen.SetCursor(TCursor::crDefault);
}

}  // namespace ui
