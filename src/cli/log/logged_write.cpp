/*
 * Runs a settings write inside a RunLog, declared before the session so that the session is gone
 * when the log's destructor ends it.
 */
#include "cli/log/logged_write.h"

#include "cli/log/run_log.h"
#include "cli/settings/write_verified.h"

namespace cli {

int WriteChangesLogged(Context& context, const Changes& changes, const std::string& command, bool force) {
  RunLog log(context, command);
  int exitStatus = 0;
  const auto session = log.Open(exitStatus);
  if (!session) return exitStatus;
  return WriteChanges(context, *session, changes, force, log.Report());
}

}  // namespace cli
