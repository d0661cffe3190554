#include "cli/commands/command_group.h"

#include <CLI/CLI.hpp>

#include <utility>

namespace cli {

CommandGroup::CommandGroup(std::string name, std::string description, std::string footer,
                           std::vector<std::unique_ptr<Command>> commands)
    : name_(std::move(name)),
      description_(std::move(description)),
      footer_(std::move(footer)),
      commands_(std::move(commands)) {}

void CommandGroup::AddTo(CLI::App& parent) {
  CLI::App* group = parent.add_subcommand(name_, description_);
  group->require_subcommand(1);
  for (const auto& command : commands_) command->AddTo(*group);
  // Set after those below exist: a subcommand takes its parent's footer when it is made.
  group->footer(footer_);
}

Command* CommandGroup::Chosen() const {
  for (const auto& command : commands_) {
    if (command->Given()) return command.get();
  }
  return nullptr;
}

}  // namespace cli
