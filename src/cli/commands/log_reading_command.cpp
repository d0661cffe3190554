/*
 * Runs the log subcommands that read: Run opens the log, passes the reader to the derived class's
 * RunOn, and turns a database error thrown there into one message and an exit status.
 */
#include <CLI/CLI.hpp>

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_reading.h"
#include "store/sqlite/error.h"

namespace cli {

void LogReadingCommand::AddTo(CLI::App& parent) {
  command_ = parent.add_subcommand(name_, help_);
  AddOptions(*command_);
}

bool LogReadingCommand::Given() const { return command_->parsed(); }

int LogReadingCommand::UnreadableStatus() const { return kBadInput; }

int LogReadingCommand::Run(Context& context) {
  const auto reader = OpenLogReader(context);
  // No reader means kBadInput directly; UnreadableStatus covers only errors raised during RunOn.
  if (!reader) return kBadInput;
  try {
    return RunOn(context, *reader);
  } catch (const store::sqlite::Error& e) {
    Complain(context, "the bench log " + context.log.file->string() + " cannot be read: " + e.what());
  }
  return UnreadableStatus();
}

}  // namespace cli
