/*
 * Builds a modal critical message box from UTF-8 text, its ending settled by ErrorBoxText;
 * ShowErrorBox blocks until it is closed, then destroys it.
 */
#include "ui/error_box.h"

#include <QMessageBox>

#include "ui/app_title.h"

namespace ui {

QString ErrorBoxText(const QString& message) {
  // Compares character codes: '!' (0x21) lies below '.' (0x2E) and gets no stop, a letter does.
  if (message.isEmpty() || message.back() <= QChar(u'.')) return message;
  return message + u'.';
}

std::unique_ptr<QMessageBox> MakeErrorBox(std::string_view message, QWidget* parent) {
  const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromUtf8(kAppTitle),
                                           ErrorBoxText(text), QMessageBox::Ok, parent);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

void ShowErrorBox(std::string_view message) { MakeErrorBox(message)->exec(); }

}  // namespace ui
