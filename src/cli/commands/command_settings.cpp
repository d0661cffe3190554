// uvra-cli settings: the group that read, write and set are given below.

#include "cli/commands/command_group.h"
#include "cli/commands/commands.h"

namespace cli {

std::unique_ptr<Command> MakeSettingsCommand() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(MakeSettingsReadCommand());
  commands.push_back(MakeSettingsWriteCommand());
  commands.push_back(MakeSettingsSetCommand());
  return std::make_unique<CommandGroup>("settings", "the controller's settings block", "", std::move(commands));
}

}  // namespace cli
