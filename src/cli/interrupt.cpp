#include "cli/interrupt.h"

#include <signal.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cstddef>

namespace cli {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> writing{false};
std::atomic<bool> writeStopRequested{false};

void OnInterrupt(int signal);

// Only async-signal-safe calls here: a plain write to standard error.
template <std::size_t N>
void Note(const char (&text)[N]) {
#ifdef _WIN32
  [[maybe_unused]] const auto written = ::_write(2, text, N - 1);
#else
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, N - 1);
#endif
}

// Windows' C runtime resets the handler before each call: a handler that
// wants the next Ctrl-C too installs itself again.
void KeepHandling([[maybe_unused]] int signal) {
#ifdef _WIN32
  ::signal(signal, OnInterrupt);
#endif
}

void OnInterrupt(int signal) {
  if (writing && !interrupted) {
    Note("\nuvra-cli: finishing the settings write so that the controller is not left half-written; "
         "press Ctrl-C again to stop it before the controller commits it\n");
    interrupted = true;
    KeepHandling(signal);
    return;
  }
  if (writing) {
    // The write stops before its end command; a further Ctrl-C ends at once.
    Note("\nuvra-cli: stopping the settings write before the controller commits it\n");
    writeStopRequested = true;
    ::signal(signal, SIG_DFL);
    return;
  }
  if (interrupted) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  interrupted = true;
  KeepHandling(signal);
}

}  // namespace

void InstallInterruptHandler() {
#ifdef _WIN32
  // Windows has no sigaction.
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
bool WriteStopRequested() { return writeStopRequested; }

WriteInProgress::WriteInProgress() { writing = true; }
WriteInProgress::~WriteInProgress() { writing = false; }

}  // namespace cli
