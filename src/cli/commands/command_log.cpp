// uvra-cli log: the group that sessions, show, events, settings, stats,
// prune, check and backup are given below.

#include "cli/commands/command_group.h"
#include "cli/commands/log_commands.h"

namespace cli {
namespace {

constexpr const char* kLogFooter =
    "The bench log is kept by status --watch, publish, calibrate and the settings commands: every poll\n"
    "(and every poll that brought no reply), the adapter found, lost or in use, warnings and faults, every\n"
    "settings block read or written with its verification, every calibration. --log FILE or UVRA_LOG\n"
    "name another file; --no-log or UVRA_LOG=off keep nothing; --demo reads and writes demo.sqlite3.\n";

}  // namespace

// Hands the eight log subcommands to a CommandGroup, which owns them and passes checking and
// running on to the one that was named.
std::unique_ptr<Command> MakeLogCommand() {
  std::vector<std::unique_ptr<Command>> commands;
  // The list holds the functions, not the commands they make: a unique_ptr cannot be moved out of
  // an initializer list. All of them must have the same signature for the loop to compile, and
  // their order here is the order in which the group adds them.
  for (auto make : {MakeLogSessionsCommand, MakeLogShowCommand, MakeLogEventsCommand, MakeLogSettingsCommand,
                    MakeLogStatsCommand, MakeLogPruneCommand, MakeLogCheckCommand, MakeLogBackupCommand}) {
    commands.push_back(make());
  }
  return std::make_unique<CommandGroup>("log", "the bench log: sessions, polls, events, settings blocks", kLogFooter,
                                        std::move(commands));
}

}  // namespace cli
