#pragma once
// A Yes/No question before the window does something that the technician may
// not expect: question icon, the application's title as caption, No as the
// default button, so that Enter alone changes nothing.

#include <functional>
#include <memory>
#include <string_view>

class QMessageBox;

namespace ui {

// Asks and returns true for Yes.
using QuestionAsker = std::function<bool(std::string_view text)>;

std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view text);

// Shows the box modally; timer ticks go on being handled while it is open.
bool AskQuestionBox(std::string_view text);

}  // namespace ui
