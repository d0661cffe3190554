// uvra-cli settings read: the twelve settings and the raw bytes, on standard
// output or in a file.

#include <CLI/CLI.hpp>

#include <sstream>

#include "cli/commands/commands.h"
#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/log/run_log.h"
#include "cli/output/file_io.h"
#include "cli/output/standard_output.h"
#include "cli/settings/settings_view.h"

namespace cli {
namespace {

constexpr const char* kSettingsReadFooter =
    "In JSON, \"row\" counts the settings from 0 to 11 (the window's rows 1 to 12, counted from the top).\n";

// The block is read and logged first, then rendered once into a string that goes to standard
// output or to the file. Each failure returns its own exit status at the point where it happens.
int ReadSettings(Context& context, const std::optional<std::string>& outputFile) {
  // A file that cannot be written is said before the adapter is opened.
  WholeFileWriter file;
  std::string error;
  if (outputFile && !file.Open(*outputFile, error)) {
    Complain(context, error);
    return kBadInput;
  }
  RunLog log(context, "settings read");
  int exitStatus = kDone;
  // log.Open puts the reason for a missing session into exitStatus, so that value is returned as
  // it is.
  const auto session = log.Open(exitStatus);
  if (!session) return exitStatus;

  protocol::TSettingsBlock block;
  const model::SettingsReadOutcome outcome = session->ReadSettings(block);
  // A failed read ends here, before Commit, so no partly filled block is ever rendered.
  if (!outcome.Succeeded()) {
    Complain(context, outcome.FailureMessage());
    return kControllerFailure;
  }
  // Logged before any output, so a read that succeeded is on record even when writing its text
  // fails below.
  log.Settings(model::SettingsDirection::Read, block, "complete");

  std::ostringstream text;
  if (context.format == Format::Json) {
    text << SettingsRecord(block).dump(2) << '\n';
  } else {
    WriteSettingsText(text, block);
  }
  if (!outputFile) {
    context.environment.out << text.str();
    // The result is not looked at here: a lost output does not change the kDone below, and
    // context.output is what is handed in to keep track of it.
    OutputHolds(context.environment.out, context.output);
    return kDone;
  }
  // The controller has already been read by now, yet a failed commit still counts as kBadInput,
  // the same status as a file that would not open.
  if (!file.Commit(text.str(), error)) {
    Complain(context, error);
    return kBadInput;
  }
  // On standard error: standard output stays as it is without -o, empty.
  if (!context.quiet) {
    context.environment.err << "Settings saved to " << *outputFile << ".\n";
    context.environment.err.flush();
  }
  return kDone;
}

class SettingsReadCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand("read", "the twelve settings with their labels and the 47 raw bytes");
    command_->add_option("-o,--output", outputFile_, "write to FILE instead of standard output");
    command_->footer(kSettingsReadFooter);
  }
  bool Given() const override { return command_->parsed(); }
  // Nothing to refuse at this stage; the -o path is first tried in ReadSettings.
  std::optional<std::string> Check(const CheckContext&) override { return std::nullopt; }
  int Run(Context& context) override { return ReadSettings(context, outputFile_); }

 private:
  // Null until AddTo has run, and Given dereferences it, so AddTo has to come first.
  CLI::App* command_ = nullptr;
  std::optional<std::string> outputFile_;
};

}  // namespace

std::unique_ptr<Command> MakeSettingsReadCommand() { return std::make_unique<SettingsReadCommand>(); }

}  // namespace cli
