// uvra-cli log: the group that sessions, show, events, settings, stats,
// prune, check and backup are given below.

#include <CLI/CLI.hpp>

#include <array>

#include "cli/commands/log_commands.h"

namespace cli {
namespace {

constexpr const char* kLogFooter =
    "The bench log is kept by status --watch, publish, calibrate and the settings commands: every poll\n"
    "(and every poll that brought no reply), the adapter found, lost or in use, warnings and faults, every\n"
    "settings block read or written with its verification, every calibration. --log FILE or UVRA_LOG\n"
    "name another file; --no-log or UVRA_LOG=off keep nothing; --demo reads and writes demo.sqlite3.\n";

class LogCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    CLI::App* group = parent.add_subcommand("log", "the bench log: sessions, polls, events, settings blocks");
    group->require_subcommand(1);
    for (const auto& command : commands_) command->AddTo(*group);
    group->footer(kLogFooter);
  }
  bool Given() const override { return Chosen() != nullptr; }
  bool Writes(Format format) const override { return Chosen()->Writes(format); }
  std::optional<std::string> Check(const CheckContext& context) override { return Chosen()->Check(context); }
  int Run(Context& context) override { return Chosen()->Run(context); }

 private:
  Command* Chosen() const {
    for (const auto& command : commands_) {
      if (command->Given()) return command.get();
    }
    return nullptr;
  }

  std::array<std::unique_ptr<Command>, 8> commands_{
      MakeLogSessionsCommand(), MakeLogShowCommand(),  MakeLogEventsCommand(), MakeLogSettingsCommand(),
      MakeLogStatsCommand(),    MakeLogPruneCommand(), MakeLogCheckCommand(),  MakeLogBackupCommand()};
};

}  // namespace

std::unique_ptr<Command> MakeLogCommand() { return std::make_unique<LogCommand>(); }

}  // namespace cli
