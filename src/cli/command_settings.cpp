// uvra-cli settings read / write / set.

#include <sstream>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/settings_view.h"
#include "cli/settings_write.h"

namespace cli {

int ReadSettings(Context& context, const std::optional<std::string>& outputFile) {
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  if (!session) return exitStatus;

  protocol::TSettingsBlock block;
  const model::SettingsReadOutcome outcome = session->ReadSettings(block);
  if (!outcome.Succeeded()) {
    Complain(context, outcome.FailureMessage());
    return kControllerFailure;
  }

  // The text is built in memory first, so a file and standard output are given the same bytes.
  std::ostringstream text;
  if (context.format == Format::Json) {
    text << SettingsRecord(block).dump(2) << '\n';
  } else {
    WriteSettingsText(text, block);
  }
  if (!outputFile) {
    context.environment.out << text.str();
    context.environment.out.flush();
    return kDone;
  }
  std::string error;
  if (!WriteFileWhole(*outputFile, text.str(), error)) {
    Complain(context, error);
    // The controller has answered and only the file failed, hence not kControllerFailure.
    return kBadInput;
  }
  return kDone;
}

// Lays the given changes over the block just read and hands both versions to WriteVerified, whose
// result becomes the exit status.
int WriteSettings(Context& context, const Changes& changes) {
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  if (!session) return exitStatus;

  // The rows not given keep what the controller holds, so its block comes first.
  protocol::TSettingsBlock block;
  const model::SettingsReadOutcome outcome = session->ReadSettings(block);
  if (!outcome.Succeeded()) {
    Complain(context, outcome.FailureMessage() + "; nothing was written");
    return kControllerFailure;
  }
  // Copied before the loop alters block, so that WriteVerified gets the values as read beside the
  // wanted ones.
  const protocol::TSettingsBlock before = block;
  for (std::size_t row = 0; row < changes.size(); ++row) {
    // The index in changes is the row StoreSetting takes, and an unset entry leaves its row as
    // read. With none set, block still equals before when it is passed on.
    if (changes[row]) StoreSetting(block, row, *changes[row]);
  }
  return WriteVerified(context, *session, before, block);
}

}  // namespace cli
