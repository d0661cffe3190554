#pragma once
// Closing the window while a settings read or write runs: the exchange goes
// on to its end (a write's bytes and its read-back included), the window
// stays open and says so in its status bar, and closes when it has ended.

#include <string>

class QCloseEvent;
class QLabel;
class QStatusBar;
class QWidget;

namespace ui {

class CloseWhileBusy {
 public:
  CloseWhileBusy(QWidget& window, QStatusBar& statusBar);

  // Called with the window's close event. `runningExchange` is "read" or
  // "write" while one runs, empty otherwise. Returns true when the close
  // was put off.
  bool PutOff(QCloseEvent& event, const std::string& runningExchange);

  // Closes the window if a close was put off; call when no exchange runs.
  void CloseIfPending();

  bool Pending() const { return pending_; }
  // The note in the status bar while a close is put off.
  QLabel& Note() { return *note_; }

 private:
  QWidget& window_;
  QLabel* note_;
  bool pending_ = false;
};

}  // namespace ui
