#pragma once
// The program's own plain message box: modal, centred on the screen, the
// application's title as caption, no icon, one "OK" button, the text shown
// as it is given.

#include <functional>
#include <memory>
#include <string_view>

class QMessageBox;

namespace ui {

// Shows a message and returns once it has been read.
using MessageReporter = std::function<void(std::string_view text)>;

// Builds the box without showing it.
std::unique_ptr<QMessageBox> MakeMessageBox(std::string_view text);

// Shows the box modally; timer ticks go on being handled while it is open.
void ShowMessageBox(std::string_view text);

}  // namespace ui
