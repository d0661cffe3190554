// uvra-cli log backup FILE: a consistent copy of the log made by SQLite
// while others may write it (a file copy of a log in use may be torn).
// An existing FILE is never overwritten.

#include <CLI/CLI.hpp>

#include <system_error>

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/output/standard_output.h"
#include "store/sqlite/error.h"

namespace cli {
namespace {

class LogBackupCommand final : public LogReadingCommand {
 public:
  LogBackupCommand()
      : LogReadingCommand("backup", "a consistent copy of the log in FILE, made while it may be written") {}

 private:
  void AddOptions(CLI::App& command) override {
    command.add_option("FILE", file_, "the copy; it must not exist yet")->required();
  }
  int RunOn(Context& context, store::LogReader& reader) override {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(file_), error)) {
      Complain(context, file_ + " exists: log backup writes a new file only (give another name)");
      return kBadInput;
    }
    try {
      reader.Backup(file_);
    } catch (const store::sqlite::Error& e) {
      Complain(context, "backup not written to " + file_ + ": " + e.what());
      return kBadInput;
    }
    if (!context.quiet && context.format == Format::Text) {
      context.environment.out << "Backup of " << context.log.file->string() << " written to " << file_ << ".\n";
      OutputHolds(context.environment.out, context.output);
    }
    return kDone;
  }

  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeLogBackupCommand() { return std::make_unique<LogBackupCommand>(); }

}  // namespace cli
