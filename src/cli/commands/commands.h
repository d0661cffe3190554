#pragma once
// The subcommands of uvra-cli, in the order the help lists them; each is
// defined in its own file. publish, where the build has it, is in cli/publish.

#include <memory>

#include "cli/commands/command.h"

namespace cli {

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeStatusCommand();
// The settings group: read, write and set below it.
std::unique_ptr<Command> MakeSettingsCommand();
std::unique_ptr<Command> MakeSettingsReadCommand();
std::unique_ptr<Command> MakeSettingsWriteCommand();
std::unique_ptr<Command> MakeSettingsSetCommand();
std::unique_ptr<Command> MakeCalibrateCommand();
std::unique_ptr<Command> MakeRecordsCommand();

}  // namespace cli
