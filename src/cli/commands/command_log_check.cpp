// uvra-cli log check: SQLite's integrity check of the log. "ok" and exit
// status 0, or what it found, one line each, and exit status 1.

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/output/standard_output.h"

namespace cli {
namespace {

class LogCheckCommand final : public LogReadingCommand {
 public:
  LogCheckCommand()
      : LogReadingCommand("check", "the log's integrity: ok (exit status 0), or what is damaged (exit status 1)") {}

 private:
  void AddOptions(CLI::App&) override {}
  int RunOn(Context& context, store::LogReader& reader) override {
    const std::vector<std::string> lines = reader.IntegrityCheck();
    std::ostream& out = context.environment.out;
    for (const std::string& line : lines) out << line << '\n';
    OutputHolds(out, context.output);
    return lines.size() == 1 && lines.front() == "ok" ? kDone : kLogDamaged;
  }
  // A file SQLite cannot even read is damaged too.
  int UnreadableStatus() const override { return kLogDamaged; }
};

}  // namespace

std::unique_ptr<Command> MakeLogCheckCommand() { return std::make_unique<LogCheckCommand>(); }

}  // namespace cli
