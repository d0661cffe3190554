// USBTimerTimer: one poll of the controller, every tick of USBTimer.

#include "model/device/exchange.h"
#include "ui/window/main_form.h"

namespace ui {

// Fetches the block that the previous tick asked for, shows it if the fetch
// went through, then asks for the next one; the status bar gets the link's
// message after each transaction. Keeps track of the factors each shown
// block's readings were made with, for the calibration calculator.
void TMainForm::USBTimerTimer() {
  log_.PollBegins(usb_);
  bool wholeBlock = false;
  const model::PollFetch fetch = model::Poll(usb_, WindowHooks(), [this, &wholeBlock] {
    ShowStatusBlock();
    // A reply of length 0 brings no new readings.
    if (Reply[protocol::kReplyLengthByte] > 0) readingFactors_ = requestedWithFactors_;
    if (Reply[protocol::kReplyLengthByte] >= protocol::TStatusBlock::kSize) {
      wholeBlock = true;
      if (const auto checked = calibrationFollowUp_.Fetched(StatusBlock)) ShowCalibrationCheck(*checked);
    }
  });
  if (!wholeBlock) calibrationFollowUp_.Missed();
  // A gap in the history: no reply, or one that is not the status asked for.
  if (fetch == model::PollFetch::Failed || fetch == model::PollFetch::NotStatus) RecordPoll(nullptr);
  requestedWithFactors_ = heldFactors_;
  calibrationFollowUp_.Requested();
  ShowCheckProgress();
}

}  // namespace ui
