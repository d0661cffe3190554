// USBTimerTimer: one poll of the controller, every tick of USBTimer.

#include "protocol/commands.h"
#include "ui/main_form.h"

namespace ui {

// Fetches the block that the previous tick asked for, shows it if the fetch
// went through, then asks for the next one. The status bar gets the link's
// message after each transaction. A failed fetch still sends the request:
// that is also how the link finds, opens and recovers the adapter.
void TMainForm::USBTimerTimer() {
  protocol::FetchBlock(usb_.OutBuffer);
  if (usb_.Transact()) ShowStatusBlock();
  ShowUSBStatus();

  protocol::RequestStatus(usb_.OutBuffer);
  usb_.Transact();  // its reply is the controller's acknowledgement only
  ShowUSBStatus();
}

}  // namespace ui
