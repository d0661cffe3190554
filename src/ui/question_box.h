#pragma once
// The program's yes-or-no question: modal, the application's title as
// caption, "Yes" and "No" with "No" the default, so that Enter or Escape
// never says yes by accident.

#include <functional>
#include <memory>
#include <string_view>

class QMessageBox;

namespace ui {

// Asks `question`; true only when it was answered Yes.
using QuestionAsker = std::function<bool(std::string_view question)>;

// Builds the box without showing it.
std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view question);

// Shows the box modally; timer ticks go on being handled while it is open.
bool AskQuestion(std::string_view question);

}  // namespace ui
