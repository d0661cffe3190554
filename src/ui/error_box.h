#pragma once
// The box that reports an error a handler did not catch: error icon, one OK
// button, the application's title as caption. After it is closed the program
// goes on.

#include <functional>
#include <memory>
#include <string_view>

#include <QString>

class QMessageBox;
class QWidget;

namespace ui {

// Receives the message of an error that escaped a handler.
using ErrorReporter = std::function<void(std::string_view message)>;

// The message as the box shows it: a full stop is appended unless the last
// character is a full stop or a character with a lower code.
QString ErrorBoxText(const QString& message);

// Builds the box without showing it.
std::unique_ptr<QMessageBox> MakeErrorBox(std::string_view message, QWidget* parent = nullptr);

// Shows the box modally and returns once it is closed. Timer ticks and other
// events go on being handled while it is open.
void ShowErrorBox(std::string_view message);

}  // namespace ui
