// uvra-cli settings: the group that read, write and set are given below.

#include <CLI/CLI.hpp>

#include <array>

#include "cli/commands/commands.h"

namespace cli {
namespace {

class SettingsCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    CLI::App* group = parent.add_subcommand("settings", "the controller's settings block");
    group->require_subcommand(1);
    for (const auto& command : commands_) command->AddTo(*group);
    // Set after the three exist: a subcommand takes its parent's footer when it is made.
    group->footer("");
  }
  bool Given() const override { return Chosen() != nullptr; }
  bool Writes(Format format) const override { return Chosen()->Writes(format); }
  std::optional<std::string> Check(const CheckContext& context) override { return Chosen()->Check(context); }
  int Run(Context& context) override { return Chosen()->Run(context); }

 private:
  // The one of the three the command line named; nullptr when none.
  Command* Chosen() const {
    for (const auto& command : commands_) {
      if (command->Given()) return command.get();
    }
    return nullptr;
  }

  std::array<std::unique_ptr<Command>, 3> commands_{MakeSettingsReadCommand(), MakeSettingsWriteCommand(),
                                                    MakeSettingsSetCommand()};
};

}  // namespace

std::unique_ptr<Command> MakeSettingsCommand() { return std::make_unique<SettingsCommand>(); }

}  // namespace cli
