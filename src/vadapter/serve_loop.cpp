/*
 * Runs one poll loop over the signal descriptor and the port's descriptor. Signals change the
 * controller model or delay its next answer; readable reports go through the port to a
 * VirtualAdapter that lives as long as the call. A turn that has neither stopped nor failed ends
 * by refreshing the port and sending answers that are due. A stop signal returns true, a failure
 * false with `error` set.
 */
#include "vadapter/serve_loop.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ostream>
#include <system_error>

#include "vadapter/virtual_adapter.h"

namespace vadapter {
namespace {

enum class Next { Continue, Stop };

Next OnSignal(int signal, sim::ControllerModel& model, VirtualAdapter& adapter, std::ostream& log) {
  // Tested apart from the switch because SIGRTMIN is a run-time value in glibc and cannot be a
  // case label.
  if (signal == SIGRTMIN) {
    adapter.DelayNextReply(kLateReplyDelay);
    log << "The next answer comes " << kLateReplyDelay.count() << " ms late" << std::endl;
    return Next::Continue;
  }
  switch (signal) {
    case SIGUSR1:
      model.answering = false;
      log << "Controller silent (SIGUSR2 makes it answer again)" << std::endl;
      return Next::Continue;
    case SIGUSR2:
      model.answering = true;
      log << "Controller answering" << std::endl;
      return Next::Continue;
    default:
      return Next::Stop;
  }
}

}  // namespace

bool Serve(AdapterPort& port, SignalEvents& signals, sim::ControllerModel& model, std::ostream& log,
           std::string& error) {
  VirtualAdapter adapter(port, model, log);
  for (;;) {
    auto wait = port.RefreshEvery();
    if (const auto due = adapter.NextDue()) {
      // Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 over and over. An
      // overdue answer gives a negative span, which the clamp turns into 0.
      const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
      wait = std::clamp(untilDue, std::chrono::milliseconds::zero(), wait);
    }
    std::array<pollfd, 2> fds{{{signals.Fd(), POLLIN, 0}, {port.Fd(), POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = "waiting for events: " + std::generic_category().message(errno);
      return false;
    }
    // Signals first: a report written after a signal was sent is then served
    // in the state that signal asked for.
    if (fds[0].revents & POLLIN) {
      const auto signal = signals.Read(error);
      if (!signal) return false;
      if (OnSignal(*signal, model, adapter, log) == Next::Stop) return true;
    }
    if (fds[1].revents & POLLIN) {
      if (!port.Receive(adapter)) {
        error = port.LastError();
        return false;
      }
    } else if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      error = port.Name() + " reported an error";
      return false;
    }
    // A poll that timed out comes here too, which is how a held answer goes out while nothing
    // arrives.
    if (!port.Refresh() || !adapter.SendDue(std::chrono::steady_clock::now())) {
      error = port.LastError();
      return false;
    }
  }
}

}  // namespace vadapter
