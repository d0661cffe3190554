/*
 * Blocks a set of signals, then hands them out one per Read from a signalfd.
 */
#include "vadapter/signal_events.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vadapter {

std::optional<SignalEvents> SignalEvents::Open(std::initializer_list<int> signals, std::string& error) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  // Blocking comes first: an unblocked SIGTERM would take its default action and end the process
  // instead of waiting in the descriptor. pthread_sigmask returns its error code rather than
  // setting errno, unlike signalfd below.
  if (const int code = pthread_sigmask(SIG_BLOCK, &set, nullptr); code != 0) {
    error = std::generic_category().message(code);
    return std::nullopt;
  }
  UniqueFd fd(signalfd(-1, &set, SFD_CLOEXEC));
  if (!fd.Valid()) {
    error = std::generic_category().message(errno);
    return std::nullopt;
  }
  return SignalEvents(std::move(fd));
}

std::optional<int> SignalEvents::Read(std::string& error) {
  signalfd_siginfo info{};
  ssize_t count = 0;
  do {
    count = ::read(fd_.Get(), &info, sizeof(info));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    error = std::generic_category().message(errno);
    return std::nullopt;
  }
  if (static_cast<std::size_t>(count) != sizeof(info)) {
    error = "short read of a signal";
    return std::nullopt;
  }
  return static_cast<int>(info.ssi_signo);
}

}  // namespace vadapter
