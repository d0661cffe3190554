#pragma once
// Whether standard output took what a command wrote: a full disk behind a
// redirection is said and fails the run; a reader that went away (a closed
// pipe, `| head`) ends it quietly, as every filter does.

#include <iosfwd>
#include <optional>

namespace cli {

// What became of standard output: nothing while it holds, otherwise the
// system's error number of its first failure.
struct OutputLoss {
  std::optional<int> code;
};

// Flushes `out`; false once it failed, with `loss` set at the first failure.
bool OutputHolds(std::ostream& out, OutputLoss& loss);

// The end of a run: `status` when the output held or its reader went away;
// otherwise "uvra-cli: cannot write standard output: REASON" on `err` and 1.
int FinishOutput(std::ostream& out, std::ostream& err, OutputLoss& loss, int status);

}  // namespace cli
