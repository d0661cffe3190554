#pragma once
// Ctrl-C: ends a watch after its current block; during a settings write it
// is put off until the write and its read-back are done. A second Ctrl-C
// during a write stops it before its end command, so that the controller
// keeps its previous settings; outside a write it ends the program at once.

namespace cli {

// Installs the handlers for SIGINT and SIGTERM. Called once by the program.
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
};

}  // namespace cli
