#pragma once
// Whether the window has a display to open on. Without one, Qt aborts with a
// hint about reinstalling the application; the program says plainly instead
// what is missing.

#include <functional>
#include <optional>
#include <string>

namespace ui {

// Reads one environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The line to print when no display can be found: neither DISPLAY nor
// WAYLAND_DISPLAY names one, or QT_QPA_PLATFORM chooses xcb or wayland by
// hand and that one's display is not named. Empty when
// the window can try to open (always on Windows, whose desktop is always
// there). `programPath` is argv[0]; the line names the program as invoked.
std::optional<std::string> NoDisplayMessage(const char* programPath, const EnvironmentLookup& lookup);

}  // namespace ui
