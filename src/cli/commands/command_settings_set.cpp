// uvra-cli settings set KEY=VALUE...: single settings changed, written verified.

#include <CLI/CLI.hpp>

#include <vector>

#include "cli/commands/commands.h"
#include "cli/commands/settings_keys_help.h"
#include "cli/settings/settings_view.h"
#include "cli/log/logged_write.h"

namespace cli {
namespace {

class SettingsSetCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "set", "set single settings by key or label, e.g. warning_cell_voltage=3.55; the others keep their values");
    // At least one assignment is needed; the -1 leaves the upper number open, so several settings
    // can be changed by one command.
    command_->add_option("KEY=VALUE", assignments_, "settings to set")->required()->expected(1, -1);
    command_->add_flag("--force", force_, kForceHelp);
    command_->footer(kSettingsKeysFooter);
  }
  bool Given() const override { return command_->parsed(); }
  // Parses all the assignments before Run. An error returns before changes_ is touched, so one bad
  // assignment among several refuses the whole command.
  std::optional<std::string> Check(const CheckContext&) override {
    const SettingsFile given = ReadSettingAssignments(assignments_);
    if (!given.error.empty()) return given.error;
    changes_ = given.changes;
    return std::nullopt;
  }
  // Relies on Check having filled changes_; without it the list would still be as constructed.
  int Run(Context& context) override { return WriteChangesLogged(context, changes_, "settings set", force_); }

 private:
  CLI::App* command_ = nullptr;
  std::vector<std::string> assignments_;
  bool force_ = false;
  // Handed from Check to Run; assignments_ keeps the raw words as typed.
  Changes changes_;
};

}  // namespace

std::unique_ptr<Command> MakeSettingsSetCommand() { return std::make_unique<SettingsSetCommand>(); }

}  // namespace cli
