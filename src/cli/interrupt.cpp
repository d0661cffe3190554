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
// Whether standard error was a terminal at start: only there can someone
// press Ctrl-C. Read once, as isatty is not safe in a signal handler.
std::atomic<bool> errIsTerminal{false};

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
    if (errIsTerminal) {
      Note("\nuvra-cli: finishing the settings write so that the controller is not left half-written; "
           "press Ctrl-C again to stop it before the controller commits it\n");
    } else {
      // A service manager or a closed session: no one is there to press a key.
      Note("\nuvra-cli: asked to stop during a settings write; finishing it so that the controller is not left "
           "half-written; a second stop signal stops it before the controller commits it\n");
    }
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
  errIsTerminal = ::_isatty(2) != 0;
  // Windows has no sigaction, nor SIGHUP.
  ::signal(SIGINT, OnInterrupt);
  ::signal(SIGTERM, OnInterrupt);
#else
  errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A closed terminal or a dropped ssh session (SIGHUP) is a request to stop
  // like Ctrl-C: it must not cut a settings write between its byte commands.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
#endif
}

bool Interrupted() { return interrupted; }
bool WriteStopRequested() { return writeStopRequested; }

#ifdef _WIN32
WriteInProgress::WriteInProgress() { writing = true; }
WriteInProgress::~WriteInProgress() { writing = false; }
#else
// A message to a standard error whose reader has gone (the pipe of a dropped
// ssh session) must not end the write by SIGPIPE: during the write it fails
// with EPIPE instead, and the write and its read-back go on.
WriteInProgress::WriteInProgress() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &ignore, &previous);
  brokenPipe_ = previous.sa_handler;
  writing = true;
}
WriteInProgress::~WriteInProgress() {
  writing = false;
  struct sigaction restore {};
  restore.sa_handler = brokenPipe_;
  sigemptyset(&restore.sa_mask);
  ::sigaction(SIGPIPE, &restore, nullptr);
}
#endif

}  // namespace cli
