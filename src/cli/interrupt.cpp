#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace cli {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> writing{false};

void OnInterrupt(int signal) {
  if (writing) {
    constexpr char kNote[] =
        "\nuvra-cli: finishing the settings write so that the controller is not left half-written; "
        "press Ctrl-C again to stop at once\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    interrupted = true;
    ::signal(signal, SIG_DFL);
    return;
  }
  if (interrupted) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  interrupted = true;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted; }

WriteInProgress::WriteInProgress() { writing = true; }
WriteInProgress::~WriteInProgress() { writing = false; }

}  // namespace cli
