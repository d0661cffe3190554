// "Write Settings": parse the table into the settings block, send it one byte
// per command, end the write, read the settings back and check them.

#include <QProgressBar>

#include "model/device/exchange.h"
#include "model/device/write_check.h"
#include "model/settings/settings_texts.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_questions.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

// Rows that show "-" send their defaults: before any read that is every row,
// the calibration factors included.
constexpr const char* kUnreadDefaultsQuestion =
    "No settings have been read from the controller. Write the default settings, calibration factors included?";

// The log's word for a write whose read-back matched what was sent.
constexpr const char* kVerified = "verified";

}  // namespace

void TMainForm::WriteSettingsButtonClick() {
  if (SettingsExchangeRunning()) return;
  if (!settingsReadOnce_ && !askQuestion_(kUnreadDefaultsQuestion)) return;
  // Rows that the question above covered are not asked about again; the
  // settings rules are, over the defaults too.
  if (!ConfirmMarkedRows(*SettingsStringGrid, DecimalSeparator(), SettingsBlock, askQuestion_,
                         settingsReadOnce_ ? std::set<int>{} : RowsShowingNoValue(*SettingsStringGrid))) {
    return;
  }
  std::optional<std::string> problem;
  {
    const ExchangeGuard::Running exchange = exchangeGuard_->Begin("write");
    // The chart shows the time without polls as this pause, not as a line.
    Chart->PausePolls(model::Hole::SettingsWrite);
    try {
      problem = WriteSettings();
    } catch (...) {
      // Polling must not stay dead after an error in the table: give the timer
      // and the cursor back before the error is reported.
      WriteProgress->hide();
      SetUSBTimerEnabled(true);
      Screen.SetCursor(TCursor::crDefault);
      throw;
    }
  }
  // Timer and cursor are back by now; polls go on behind the box.
  if (problem) reportError_(*problem);
}

model::SettingsImage TMainForm::TakeSettingsFromTable() {
  SettingsBlock.SetLeadMarker(protocol::TSettingsBlock::kMarker);
  model::SettingsRowTexts texts;
  for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
    texts[static_cast<std::size_t>(row)] = CellString(*SettingsStringGrid, 1, row);
  }
  model::ParseSettingsRows(SettingsBlock, texts, DecimalSeparator());
  SettingsBlock.SetTailMarker(protocol::TSettingsBlock::kMarker);
  calibrationFollowUp_.Sending(FactorRows());
  ShowCheckProgress();
  return SettingsBlock.bytes;
}

std::optional<std::string> TMainForm::WriteSettings() {
  Screen.SetCursor(TCursor::crHourGlass);
  SetUSBTimerEnabled(false);

  model::ExchangeHooks hooks = WindowHooks();
  hooks.progress = [this](std::size_t sent) { WriteProgress->setValue(static_cast<int>(sent)); };
  const model::SettingsSendOutcome sent = model::SendSettings(
      usb_,
      [this] {
        const model::SettingsImage image = TakeSettingsFromTable();
        WriteProgress->setValue(0);
        WriteProgress->show();
        return image;
      },
      hooks);
  WriteProgress->hide();
  if (sent.notWritten) {
    // Nothing was committed: the table keeps what was typed, still marked
    // as not written, and there is nothing new to read back or check.
    calibrationFollowUp_.WriteEnded(false);
    ShowCheckProgress();
    log_.SettingsWritten(sent.image, *sent.notWritten);
    SetUSBTimerEnabled(true);
    Screen.SetCursor(TCursor::crDefault);
    return sent.notWritten;
  }

  // The read-back tells whether the controller holds what was sent.
  const model::SettingsReadOutcome readBack = ReadSettings();
  auto problem = model::CheckSettingsWrite(sent.image, readBack, SettingsBlock, DecimalSeparator());
  calibrationFollowUp_.WriteEnded(!problem);
  ShowCheckProgress();
  log_.SettingsWritten(sent.image, problem ? *problem : std::string(kVerified));
  return problem;
}

}  // namespace ui
