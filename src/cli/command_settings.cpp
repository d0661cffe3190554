// uvra-cli settings read / write / set.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/exit_status.h"
#include "cli/settings_view.h"
#include "cli/settings_write.h"

namespace cli {
namespace {

// The output goes to a new file that replaces FILE only when it is complete,
// so a failed run never leaves a half-written settings file behind.
bool WriteFileWhole(const std::string& path, const std::string& content, std::string& error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot write " + temporary;
      return false;
    }
    file << content;
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = "cannot replace " + path + ": " + code.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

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
