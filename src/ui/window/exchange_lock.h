#pragma once
// What a settings read or write holds still while it runs: the two settings
// buttons and "Cal Calc" are disabled and the settings table takes no edits,
// so that nothing typed or calculated meanwhile is lost to the read at its
// end. When it ends, all comes back, and the keyboard focus returns to the
// control that had it (the button that started the exchange), which Qt moved
// on when that button was disabled.

#include <vector>

#include <QAbstractItemView>
#include <QPointer>

class QTableWidget;
class QWidget;

namespace ui {

class ExchangeLock {
 public:
  ExchangeLock(QWidget& window, std::vector<QWidget*> controls, QTableWidget& table);

  void Hold();
  void Release();

 private:
  QWidget& window_;
  std::vector<QWidget*> controls_;
  QTableWidget& table_;
  QAbstractItemView::EditTriggers editTriggers_;
  QPointer<QWidget> focusBefore_;   // the control that had the focus when the exchange began
  QPointer<QWidget> focusHandedTo_;  // where Qt moved it when that control was disabled
  bool held_ = false;
};

}  // namespace ui
