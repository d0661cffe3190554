#pragma once
// The one rule of a settings exchange in the window: while a settings read or
// write runs, nothing else starts and the window does not close.
// - The two settings buttons and "Cal Calc" are disabled and the settings
//   table takes no edits, so no second exchange can start inside one of its
//   waits and put its commands between this one's, and nothing typed or
//   calculated meanwhile is lost to the read at its end. When it ends, all
//   comes back, and the keyboard focus returns to the control that had it
//   (the button that started the exchange), which Qt moved on when that
//   button was disabled.
// - A close asked for meanwhile is put off: the exchange goes on to its end
//   (a write's bytes and its read-back included), the status bar says so,
//   and the window closes once the handler that ran the exchange returns.

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QPointer>

class QCloseEvent;
class QLabel;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace ui {

class ExchangeGuard {
 public:
  // `controls` are disabled and `table` takes no edits while an exchange
  // runs; the note about a put-off close goes into `statusBar`.
  ExchangeGuard(QWidget& window, QStatusBar& statusBar, std::vector<QWidget*> controls, QTableWidget& table);
  ExchangeGuard(const ExchangeGuard&) = delete;
  ExchangeGuard& operator=(const ExchangeGuard&) = delete;

  // An exchange, running for as long as this lives.
  class Running {
   public:
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { guard_.End(); }

   private:
    friend class ExchangeGuard;
    explicit Running(ExchangeGuard& guard) : guard_(guard) {}
    ExchangeGuard& guard_;
  };

  // `kind` names it where the window says what it waits for: "read" or "write".
  [[nodiscard]] Running Begin(const std::string& kind);
  bool IsRunning() const { return !kind_.empty(); }

  // The window's close event: true when the close was put off.
  bool PutOffClose(QCloseEvent& event);
  // After every handler: a close that was put off happens once no exchange runs.
  void HandlerEnded();

  bool ClosePending() const { return closePending_; }
  // The note in the status bar while a close is put off.
  QLabel& CloseNote() { return *closeNote_; }

 private:
  void End();

  QWidget& window_;
  QLabel* closeNote_;  // owned by the status bar
  std::vector<QWidget*> controls_;
  QTableWidget& table_;
  std::string kind_;  // "read" or "write" while one runs, empty otherwise
  QAbstractItemView::EditTriggers editTriggers_;
  QPointer<QWidget> focusBefore_;    // the control that had the focus when the exchange began
  QPointer<QWidget> focusHandedTo_;  // where Qt moved it when that control was disabled
  bool closePending_ = false;
};

}  // namespace ui
