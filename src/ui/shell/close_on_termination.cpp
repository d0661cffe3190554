#include "ui/shell/close_on_termination.h"

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

namespace ui {
namespace {

// The socket the handler writes to; -1 while no window listens.
std::atomic<int> wakeSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void WakeTheLoop(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // Non-blocking: when the socket is full a wake-up is pending already.
  if (::write(wakeSocket.load(), &byte, 1) < 0) {
  }
  errno = savedErrno;
}

}  // namespace

CloseOnTermination::CloseOnTermination(QWidget& window) : window_(window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_.data()) != 0) {
    sockets_ = {-1, -1};
    return;  // the signals keep their default: they end the program as before
  }
  notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { CloseWindow(); });
  wakeSocket.store(sockets_[0]);

  handled_ = {Handled{SIGTERM, {}, false}, Handled{SIGHUP, {}, false}};
  for (Handled& h : handled_) {
    struct sigaction action {};
    action.sa_handler = WakeTheLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(h.signal, nullptr, &h.before) != 0) continue;
    if (h.before.sa_handler == SIG_IGN) continue;  // started under nohup or alike
    h.installed = ::sigaction(h.signal, &action, nullptr) == 0;
  }
}

CloseOnTermination::~CloseOnTermination() {
  for (Handled& h : handled_) {
    if (h.installed) ::sigaction(h.signal, &h.before, nullptr);
  }
  wakeSocket.store(-1);
  notifier_.reset();
  for (int socket : sockets_) {
    if (socket >= 0) ::close(socket);
  }
}

void CloseOnTermination::CloseWindow() {
  // Every pending wake-up at once: several signals ask for one close.
  std::array<char, 64> bytes{};
  while (::read(sockets_[1], bytes.data(), bytes.size()) > 0) {
  }
  window_.close();
}

}  // namespace ui
