/*
 * A close refused by PutOff is remembered in pending_ and asked for again by CloseIfPending, once
 * the caller knows the exchange has ended.
 */
#include "ui/window/close_while_busy.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

namespace ui {

CloseWhileBusy::CloseWhileBusy(QWidget& window, QStatusBar& statusBar)
    : window_(window), note_(new QLabel(&statusBar)) {
  // Beside the link's message, which goes on changing after every transaction.
  statusBar.addPermanentWidget(note_);
  note_->hide();
}

bool CloseWhileBusy::PutOff(QCloseEvent& event, const std::string& runningExchange) {
  if (runningExchange.empty()) return false;
  event.ignore();
  pending_ = true;
  note_->setText(QString::fromStdString("Closing when the settings " + runningExchange + " ends..."));
  note_->show();
  return true;
}

void CloseWhileBusy::CloseIfPending() {
  if (!pending_) return;
  // Cleared before close(), which sends a new close event: a nested call from its handling then
  // returns at once.
  pending_ = false;
  note_->hide();
  window_.close();
}

}  // namespace ui
