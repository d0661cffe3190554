// uvra-cli settings read / write / set.

#include <sstream>

#include "cli/commands/commands.h"
#include "cli/device/connection.h"
#include "cli/exit_status.h"
#include "cli/output/file_io.h"
#include "cli/settings/settings_view.h"
#include "cli/settings/write_verified.h"

namespace cli {

int ReadSettings(Context& context, const std::optional<std::string>& outputFile) {
  // A file that cannot be written is said before the adapter is opened.
  WholeFileWriter file;
  std::string error;
  if (outputFile && !file.Open(*outputFile, error)) {
    Complain(context, error);
    return kBadInput;
  }
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  if (!session) return exitStatus;

  protocol::TSettingsBlock block;
  const model::SettingsReadOutcome outcome = session->ReadSettings(block);
  if (!outcome.Succeeded()) {
    Complain(context, outcome.FailureMessage());
    return kControllerFailure;
  }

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
  if (!file.Commit(text.str(), error)) {
    Complain(context, error);
    return kBadInput;
  }
  return kDone;
}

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
  const protocol::TSettingsBlock before = block;
  for (std::size_t row = 0; row < changes.size(); ++row) {
    if (changes[row]) StoreSetting(block, row, *changes[row]);
  }
  return WriteVerified(context, *session, before, block);
}

}  // namespace cli
