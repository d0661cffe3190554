#pragma once
// SIGTERM (logout, shutdown, kill) and SIGHUP (the terminal that started the
// window closed) close the window as its close button does: a settings
// exchange that runs goes on to its end, read-back included, and the window
// closes after it; with none running it closes at once. By default either
// signal would end the program between two of a write's byte commands.
//
// The handler only writes a byte to a socket pair; the other end wakes Qt's
// event loop, and the window is closed from there, where any Qt call is safe.
// A signal that is ignored when this starts (nohup) stays ignored. POSIX only.

#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace ui {

class CloseOnTermination {
 public:
  // One at a time: the handlers reach the one that lives.
  explicit CloseOnTermination(QWidget& window);
  ~CloseOnTermination();
  CloseOnTermination(const CloseOnTermination&) = delete;
  CloseOnTermination& operator=(const CloseOnTermination&) = delete;

 private:
  struct Handled {
    int signal;
    struct sigaction before;
    bool installed;
  };
  void CloseWindow();

  QWidget& window_;
  std::array<int, 2> sockets_{-1, -1};  // the handler writes to [0], the loop reads [1]
  std::unique_ptr<QSocketNotifier> notifier_;
  std::array<Handled, 2> handled_{};
};

}  // namespace ui
