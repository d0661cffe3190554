/*
 * Locks the window's controls for the life of a Running object: Begin saves the table's edit
 * triggers and the focus, and the destructor restores them through End. A close refused meanwhile
 * stays in closePending_ until HandlerEnded repeats it.
 */
#include "ui/window/exchange_guard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QWidget>

namespace ui {

ExchangeGuard::ExchangeGuard(QWidget& window, QStatusBar& statusBar, std::vector<QWidget*> controls,
                             QTableWidget& table)
    : window_(window),
      closeNote_(new QLabel(&statusBar)),
      controls_(std::move(controls)),
      table_(table),
      editTriggers_(table.editTriggers()) {
  // Beside the link's message, which goes on changing after every transaction.
  statusBar.addPermanentWidget(closeNote_);
  closeNote_->hide();
}

ExchangeGuard::Running ExchangeGuard::Begin(const std::string& kind) {
  const bool alreadyRunning = IsRunning();
  kind_ = kind;
  if (alreadyRunning) return Running(*this);
  focusBefore_ = window_.focusWidget();
  // Read again at each start, since the triggers may have changed after construction.
  editTriggers_ = table_.editTriggers();
  table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (QWidget* control : controls_) control->setEnabled(false);
  // Must follow the disabling, which is what moves the focus; End compares against this widget.
  focusHandedTo_ = window_.focusWidget();
  return Running(*this);
}

void ExchangeGuard::End() {
  kind_.clear();
  table_.setEditTriggers(editTriggers_);
  // Comes before the focus step because a disabled widget cannot take the focus.
  for (QWidget* control : controls_) control->setEnabled(true);
  // Back to the button that started the exchange, unless the technician has
  // put the focus somewhere else meanwhile.
  if (focusBefore_ && focusBefore_ != focusHandedTo_ && window_.focusWidget() == focusHandedTo_) {
    // focusBefore_ is a QPointer, so a control deleted during the exchange reads as null and is
    // skipped.
    focusBefore_->setFocus(Qt::OtherFocusReason);
  }
  focusBefore_.clear();
  focusHandedTo_.clear();
}

bool ExchangeGuard::PutOffClose(QCloseEvent& event) {
  if (!IsRunning()) return false;
  event.ignore();
  closePending_ = true;
  closeNote_->setText(QString::fromStdString("Closing when the settings " + kind_ + " ends..."));
  closeNote_->show();
  return true;
}

void ExchangeGuard::HandlerEnded() {
  // A call made while the exchange still runs keeps the close pending for a later one.
  if (!closePending_ || IsRunning()) return;
  closePending_ = false;
  closeNote_->hide();
  window_.close();
}

}  // namespace ui
