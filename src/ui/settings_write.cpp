// "Write Settings": parse the table into the settings block, send it one byte
// per command, end the write and read the settings back.

#include <QProgressBar>

#include "model/exchange.h"
#include "model/settings_texts.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"
#include "ui/settings_exchange.h"

namespace ui {

void TMainForm::WriteSettingsButtonClick() {
  if (SettingsExchangeRunning()) return;
  SettingsExchange exchange(*this);
  try {
    WriteSettings();
  } catch (...) {
    // Polling must not stay dead after an error in the table: give the timer
    // and the cursor back before the error is reported.
    WriteProgress->hide();
    SetUSBTimerEnabled(true);
    Screen.SetCursor(TCursor::crDefault);
    throw;
  }
}

model::SettingsImage TMainForm::TakeSettingsFromTable() {
  SettingsBlock.SetLeadMarker(protocol::TSettingsBlock::kMarker);
  model::SettingsRowTexts texts;
  for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
    texts[static_cast<std::size_t>(row)] = CellString(*SettingsStringGrid, 1, row);
  }
  model::ParseSettingsRows(SettingsBlock, texts, DecimalSeparator());
  SettingsBlock.SetTailMarker(protocol::TSettingsBlock::kMarker);
  return SettingsBlock.bytes;
}

void TMainForm::WriteSettings() {
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);

  model::ExchangeHooks hooks = WindowHooks();
  hooks.progress = [this](std::size_t sent) { WriteProgress->setValue(static_cast<int>(sent)); };
  model::SendSettings(
      usb_,
      [this] {
        const model::SettingsImage image = TakeSettingsFromTable();
        WriteProgress->setValue(0);
        WriteProgress->show();
        return image;
      },
      hooks);
  WriteProgress->hide();

  ReadSettings();
}

}  // namespace ui
