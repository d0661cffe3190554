#pragma once
// Start-up shared by the program and its demo: they differ only in the HID
// backend that they hand the link and in the bench log they keep.

#include "platform/hid_backend.h"
#include "store/location/log_location.h"

namespace ui {

// Creates the application with its title and icon, the link on `backend`,
// the bench log of `log` and the main window, shows it centred on the screen
// and runs the message loop until the window is closed. Returns the loop's
// exit code.
int RunProgram(int argc, char** argv, platform::HidBackend& backend, store::LogKind log);

}  // namespace ui
