#include "ui/question_box.h"

#include <QMessageBox>

#include "ui/app_title.h"

namespace ui {

std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view text) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Question, QString::fromUtf8(kAppTitle),
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

bool AskQuestionBox(std::string_view text) { return MakeQuestionBox(text)->exec() == QMessageBox::Yes; }

}  // namespace ui
