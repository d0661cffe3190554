#include "cli/interrupt.h"

#include <signal.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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
#ifdef _WIN32
    [[maybe_unused]] const auto written = ::_write(2, kNote, sizeof kNote - 1);
#else
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
#endif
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
#ifdef _WIN32
  // Windows has no sigaction. Its C runtime resets the handler before each
  // call, so there too a second Ctrl-C ends the program at once.
  ::signal(SIGINT, OnInterrupt);
  ::signal(SIGTERM, OnInterrupt);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
#endif
}

bool Interrupted() { return interrupted; }

WriteInProgress::WriteInProgress() { writing = true; }
WriteInProgress::~WriteInProgress() { writing = false; }

}  // namespace cli
