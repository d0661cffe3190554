#include "cli/output/standard_output.h"

#include <cerrno>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/exit_status.h"

namespace cli {

bool OutputHolds(std::ostream& out, OutputLoss& loss) {
  if (loss.code) return false;
  if (out.good()) {
    errno = 0;
    out.flush();
    if (out.good()) return true;
    loss.code = errno;
  } else {
    // Failed while being written to: one more flush of what is left gives
    // the system's reason afresh (errno may have moved on since).
    out.clear();
    errno = 0;
    out.flush();
    loss.code = errno;
    out.setstate(std::ios::badbit);
  }
  if (*loss.code == 0) loss.code = EIO;
  return false;
}

int FinishOutput(std::ostream& out, std::ostream& err, OutputLoss& loss, int status) {
  if (OutputHolds(out, loss) || *loss.code == EPIPE) return status;
  err << "uvra-cli: cannot write standard output: " << std::generic_category().message(*loss.code) << '\n';
  err.flush();
  return kControllerFailure;
}

}  // namespace cli
