// A build without libmosquitto: uvra-cli has no publish subcommand.

#include "cli/publish/publish_command.h"

namespace cli {

std::unique_ptr<Command> MakePublishCommand() { return nullptr; }

std::string PublishUsageLines() { return {}; }

}  // namespace cli
