#pragma once
// uvra-cli log: the bench log read back, and kept. The group and its
// subcommands, one file each; all but prune open the log read-only, so they
// run beside the window or a publish service that writes it.

#include <memory>
#include <optional>
#include <string>

#include "cli/commands/command.h"
#include "store/query/log_reader.h"

namespace CLI {
class App;
}

namespace cli {

std::unique_ptr<Command> MakeLogCommand();

std::unique_ptr<Command> MakeLogSessionsCommand();
std::unique_ptr<Command> MakeLogShowCommand();
std::unique_ptr<Command> MakeLogEventsCommand();
std::unique_ptr<Command> MakeLogSettingsCommand();
std::unique_ptr<Command> MakeLogStatsCommand();
std::unique_ptr<Command> MakeLogPruneCommand();
std::unique_ptr<Command> MakeLogCheckCommand();
std::unique_ptr<Command> MakeLogBackupCommand();

// A log subcommand that reads: it adds itself with its name and help, and
// runs on the log opened read-only; a file that cannot be read is said in
// one line (exit status 2).
class LogReadingCommand : public Command {
 public:
  LogReadingCommand(std::string name, std::string help) : name_(std::move(name)), help_(std::move(help)) {}
  void AddTo(CLI::App& parent) final;
  bool Given() const final;
  std::optional<std::string> Check(const CheckContext&) override { return std::nullopt; }
  int Run(Context& context) final;

 protected:
  virtual void AddOptions(CLI::App& command) = 0;
  virtual int RunOn(Context& context, store::LogReader& reader) = 0;
  // The exit status when the file turns out unreadable while read.
  virtual int UnreadableStatus() const;

 private:
  std::string name_;
  std::string help_;
  CLI::App* command_ = nullptr;
};

}  // namespace cli
