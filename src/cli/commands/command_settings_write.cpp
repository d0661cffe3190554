// uvra-cli settings write FILE|-: the settings a file holds, written verified.

#include <CLI/CLI.hpp>

#include <sstream>

#include "cli/commands/commands.h"
#include "cli/commands/settings_keys_help.h"
#include "cli/output/file_io.h"
#include "cli/settings/settings_view.h"
#include "cli/log/logged_write.h"

namespace cli {
namespace {

class SettingsWriteCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "write", "write the settings in FILE (JSON as 'settings read --format json' writes it; - for standard input); "
                 "settings not in FILE keep the controller's values");
    command_->add_option("FILE", inputFile_, "the settings file")->required();
    command_->footer(kSettingsKeysFooter);
  }
  bool Given() const override { return command_->parsed(); }
  // The file is read whole here: one that cannot be read, or holds anything
  // but settings that fit, is refused before the adapter is opened.
  std::optional<std::string> Check(const CheckContext& context) override {
    SettingsFile file;
    if (inputFile_ == "-") {
      file = ReadSettingsFile(context.in, "standard input");
    } else {
      std::string error;
      const std::optional<std::string> content = ReadWholeFile(inputFile_, error);
      if (!content) return error;
      std::istringstream stream(*content);
      file = ReadSettingsFile(stream, inputFile_);
    }
    if (!file.error.empty()) return file.error;
    changes_ = file.changes;
    return std::nullopt;
  }
  int Run(Context& context) override { return WriteChangesLogged(context, changes_, "settings write"); }

 private:
  CLI::App* command_ = nullptr;
  std::string inputFile_;
  Changes changes_;
};

}  // namespace

std::unique_ptr<Command> MakeSettingsWriteCommand() { return std::make_unique<SettingsWriteCommand>(); }

}  // namespace cli
