/*
 * Hold saves the edit triggers and the focus before locking, and Release puts them back; held_
 * makes a repeated call of either do nothing.
 */
#include "ui/window/exchange_lock.h"

#include <QTableWidget>
#include <QWidget>

namespace ui {

ExchangeLock::ExchangeLock(QWidget& window, std::vector<QWidget*> controls, QTableWidget& table)
    : window_(window), controls_(std::move(controls)), table_(table), editTriggers_(table.editTriggers()) {}

void ExchangeLock::Hold() {
  // A second pass would save NoEditTriggers as the state to restore, leaving the table locked
  // after Release.
  if (held_) return;
  held_ = true;
  focusBefore_ = window_.focusWidget();
  editTriggers_ = table_.editTriggers();
  table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (QWidget* control : controls_) control->setEnabled(false);
  // Taken after the disabling, so Release can tell Qt's move of the focus from a later one.
  focusHandedTo_ = window_.focusWidget();
}

void ExchangeLock::Release() {
  if (!held_) return;
  held_ = false;
  table_.setEditTriggers(editTriggers_);
  for (QWidget* control : controls_) control->setEnabled(true);
  // Back to the button that started the exchange, unless the technician has
  // put the focus somewhere else meanwhile.
  if (focusBefore_ && focusBefore_ != focusHandedTo_ && window_.focusWidget() == focusHandedTo_) {
    focusBefore_->setFocus(Qt::OtherFocusReason);
  }
  focusBefore_.clear();
  focusHandedTo_.clear();
}

}  // namespace ui
