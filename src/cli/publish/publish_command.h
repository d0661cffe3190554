#pragma once
// uvra-cli publish on the command line: its options, their check, and the
// run. A build without libmosquitto has no publish subcommand.

#include <memory>
#include <string>

#include "cli/commands/command.h"
#include "cli/context.h"
#include "cli/publish/publish_options.h"

namespace cli {

// The subcommand; nullptr where this build cannot publish.
std::unique_ptr<Command> MakePublishCommand();
// Its lines in the list of subcommands; none where this build cannot publish.
std::string PublishUsageLines();

// Polls like status --watch and publishes every block to an MQTT broker.
int Publish(Context& context, const PublishOptions& options);

}  // namespace cli
