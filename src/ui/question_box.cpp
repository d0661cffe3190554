/*
 * Builds a Yes/No message box and runs it modally, turning the button that closed it into a bool.
 */
#include "ui/question_box.h"

#include <QMessageBox>

#include "ui/app_title.h"

namespace ui {

std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view question) {
  // A string_view need not end in a null, so its length goes along with its pointer.
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Question, QString::fromUtf8(kAppTitle),
      QString::fromUtf8(question.data(), static_cast<qsizetype>(question.size())),
      QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

bool AskQuestion(std::string_view question) { return MakeQuestionBox(question)->exec() == QMessageBox::Yes; }

}  // namespace ui
