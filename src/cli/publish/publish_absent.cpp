// A build without libmosquitto: uvra-cli has no publish subcommand.

#include "cli/exit_status.h"
#include "cli/publish/publish_command.h"

namespace cli {

PublishCommand::PublishCommand(CLI::App&) {}

bool PublishCommand::Given() const { return false; }

std::optional<std::string> PublishCommand::Check(const std::function<std::chrono::milliseconds(double)>&) {
  return std::nullopt;
}

int PublishCommand::Run(Context&) { return kBadInput; }

std::string PublishCommand::UsageLines() { return {}; }

}  // namespace cli
