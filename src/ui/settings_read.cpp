// "Read Settings": fetch the controller's settings block and show its twelve fields.

#include "protocol/commands.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"
#include "ui/settings_exchange.h"
#include "ui/settings_texts.h"

namespace ui {

void TMainForm::ReadSettingsButtonClick() {
  // A click that arrives while another settings exchange waits is not run.
  if (SettingsExchangeRunning()) return;
  SettingsExchange exchange(*this);
  ReadSettings();
}

void TMainForm::ReadSettings() {
  using platform::PumpForm;
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);
  for (int row = 0; row < static_cast<int>(protocol::kSettingsRowCount); ++row) {
    SetCellString(*SettingsStringGrid, 1, row, "-");
  }
  PauseFor(platform::ShortPause, PumpForm::OnceBeforeWait);

  protocol::FetchBlock(usb_.OutBuffer);
  usb_.Transact();  // only flushes whatever the controller had pending
  ShowUSBStatus();
  PauseFor(platform::ShortPause, PumpForm::OnceBeforeWait);

  protocol::RequestSettings(usb_.OutBuffer);
  if (usb_.Transact()) {
    // The controller needs a second to have the block ready.
    PauseFor(platform::LongPause, PumpForm::OnceBeforeWait);
  }
  ShowUSBStatus();

  protocol::FetchBlock(usb_.OutBuffer);
  if (usb_.Transact()) {
    Reply = usb_.InBuffer;
    protocol::UnpackReply(Reply, SettingsBlock.bytes);
    const SettingsRowTexts texts = SettingsTexts(SettingsBlock, DecimalSeparator());
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
      SetCellString(*SettingsStringGrid, 1, row, texts[static_cast<std::size_t>(row)]);
    }
  }
  ShowUSBStatus();
  SetUSBTimerEnabled(true);
  Screen.SetCursor(TCursor::crDefault);
}

}  // namespace ui
