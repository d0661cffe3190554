// "Write Settings": parse the table into the settings block, send it one byte
// per command, end the write and read the settings back.

#include <QProgressBar>

#include "protocol/commands.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"
#include "ui/settings_exchange.h"
#include "ui/settings_texts.h"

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

void TMainForm::WriteSettings() {
  using platform::PumpForm;
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);
  PauseFor(platform::ShortPause, PumpForm::OnceBeforeWait);

  protocol::FetchBlock(usb_.OutBuffer);
  usb_.Transact();
  ShowUSBStatus();
  PauseFor(platform::ShortPause, PumpForm::OnceBeforeWait);

  SettingsBlock.SetLeadMarker(protocol::TSettingsBlock::kMarker);
  SettingsRowTexts texts;
  for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
    texts[static_cast<std::size_t>(row)] = CellString(*SettingsStringGrid, 1, row);
  }
  ParseSettingsRows(SettingsBlock, texts, DecimalSeparator());
  SettingsBlock.SetTailMarker(protocol::TSettingsBlock::kMarker);

  // What is sent is fixed here: edits and calculations made while the bytes
  // go out do not reach this write.
  const auto image = SettingsBlock.bytes;
  WriteProgress->setValue(0);
  WriteProgress->show();
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    protocol::WriteSettingsByte(usb_.OutBuffer, static_cast<std::uint8_t>(offset), image[offset]);
    usb_.Transact();
    WriteProgress->setValue(static_cast<int>(offset) + 1);
    PauseFor(platform::ShortPause, PumpForm::EveryTurn);
    ShowUSBStatus();
  }
  protocol::EndSettingsWrite(usb_.OutBuffer);
  usb_.Transact();
  WriteProgress->setValue(WriteProgress->maximum());
  PauseFor(platform::ShortPause, PumpForm::EveryTurn);
  ShowUSBStatus();
  WriteProgress->hide();

  ReadSettings();
}

}  // namespace ui
