#pragma once
// Ctrl-C (and SIGTERM, and SIGHUP from a closed terminal): ends a watch after
// its current block; during a settings write it is put off until the write
// and its read-back are done. A second one during a write stops it before its
// end command, so that the controller keeps its previous settings; outside a
// write it ends the program at once.

namespace cli {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP. Called once by the program.
void InstallInterruptHandler();
// True once the user asked to stop.
bool Interrupted();
// True once a second Ctrl-C came while a settings write ran.
bool WriteStopRequested();

// While one lives, a first Ctrl-C only says that the write goes on, and a
// second asks the write to stop before it is committed.
class WriteInProgress {
 public:
  WriteInProgress();
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;

#ifndef _WIN32
 private:
  void (*brokenPipe_)(int) = nullptr;  // SIGPIPE's disposition before the write
#endif
};

}  // namespace cli
