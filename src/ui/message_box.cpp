#include "ui/message_box.h"

#include <QMessageBox>

#include "ui/app_title.h"

namespace ui {

std::unique_ptr<QMessageBox> MakeMessageBox(std::string_view text) {
  // Without a parent the box is centred on the screen, not on the window.
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::NoIcon, QString::fromUtf8(kAppTitle),
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

void ShowMessageBox(std::string_view text) { MakeMessageBox(text)->exec(); }

}  // namespace ui
