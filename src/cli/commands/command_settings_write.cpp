// uvra-cli settings write FILE|-|--from-log ID: the settings a file holds, or
// a block the bench log keeps, written verified.

#include <CLI/CLI.hpp>

#include <sstream>

#include "cli/commands/commands.h"
#include "cli/commands/settings_keys_help.h"
#include "cli/log/log_reading.h"
#include "cli/log/logged_write.h"
#include "cli/output/file_io.h"
#include "cli/settings/settings_view.h"
#include "store/sqlite/error.h"

namespace cli {
namespace {

// The logged block `id` as the file `settings read --format json` would have
// written of it, so that it goes through a file's own checks.
std::optional<std::string> LoggedBlockFile(const LogTarget& log, std::int64_t id, std::string& error) {
  if (const auto missing = MissingLog(log)) {
    error = *missing;
    return std::nullopt;
  }
  try {
    store::LogReader reader(*log.file);
    for (const store::SettingsBlockRecord& block : reader.SettingsBlocks()) {
      if (block.id == id) return SettingsRecord(block.block).dump();
    }
  } catch (const store::sqlite::Error& e) {
    error = "the bench log " + log.file->string() + " cannot be read: " + e.what();
    return std::nullopt;
  }
  error = "no settings block " + std::to_string(id) + " in the bench log " + log.file->string() +
          " (log settings lists them); nothing was written";
  return std::nullopt;
}

class SettingsWriteCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "write", "write the settings in FILE (JSON as 'settings read --format json' writes it; - for standard input) "
                 "or a block the bench log keeps (--from-log ID); settings not in FILE keep the controller's values");
    file_ = command_->add_option("FILE", inputFile_, "the settings file");
    fromLog_ = command_
                   ->add_option("--from-log", logId_,
                                "the bench log's settings block with this ID (log settings lists them), with the "
                                "same checks and verification")
                   ->type_name("ID");
    fromLog_->excludes(file_);
    command_->add_flag("--force", force_, kForceHelp);
    command_->footer(kSettingsKeysFooter);
  }
  bool Given() const override { return command_->parsed(); }
  // The file is read whole here: one that cannot be read, or holds anything
  // but settings that fit, is refused before the adapter is opened.
  std::optional<std::string> Check(const CheckContext& context) override {
    SettingsFile file;
    if (*fromLog_) {
      std::string error;
      const auto content = LoggedBlockFile(context.log, logId_, error);
      if (!content) return error;
      std::istringstream stream(*content);
      file = ReadSettingsFile(stream, "settings block " + std::to_string(logId_) + " of the bench log");
    } else if (!*file_) {
      return "settings write needs FILE, - for standard input, or --from-log ID";
    } else {
      std::string error;
      const std::optional<std::string> content =
          inputFile_ == "-" ? ReadWholeStream(context.in, "standard input", kSettingsFileLimit, error)
                            : ReadWholeFile(inputFile_, kSettingsFileLimit, error);
      if (!content) return error;
      std::istringstream stream(*content);
      file = ReadSettingsFile(stream, inputFile_ == "-" ? "standard input" : inputFile_);
    }
    if (!file.error.empty()) return file.error;
    changes_ = file.changes;
    return std::nullopt;
  }
  int Run(Context& context) override { return WriteChangesLogged(context, changes_, "settings write", force_); }

 private:
  CLI::App* command_ = nullptr;
  CLI::Option* file_ = nullptr;
  CLI::Option* fromLog_ = nullptr;
  std::string inputFile_;
  std::int64_t logId_ = 0;
  bool force_ = false;
  Changes changes_;
};

}  // namespace

std::unique_ptr<Command> MakeSettingsWriteCommand() { return std::make_unique<SettingsWriteCommand>(); }

}  // namespace cli
