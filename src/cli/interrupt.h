#pragma once
// Ctrl-C: ends a watch after its current block; during a settings write it
// is put off until the write and its read-back are done (a second Ctrl-C
// still ends the program at once).

namespace cli {

// Installs the handlers for SIGINT and SIGTERM. Called once by the program.
void InstallInterruptHandler();
// True once the user asked to stop.
bool Interrupted();

// While one lives, a first Ctrl-C only says that the write goes on.
class WriteInProgress {
 public:
  WriteInProgress();
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;
};

}  // namespace cli
