// uvra-cli log settings [ID]: every settings block logged, read from or
// written to a controller, with its ID; with ID that block in full, as
// settings read shows it. settings write --from-log ID writes one back.

#include <CLI/CLI.hpp>

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_json.h"
#include "cli/output/standard_output.h"
#include "cli/settings/settings_view.h"

namespace cli {
namespace {

constexpr const char* kLogSettingsFooter =
    "settings write --from-log ID writes a logged block back, with the checks and the verification of a\n"
    "settings write.\n";

// Lists and shows with the same loop: the optional ID narrows the list to one block and, in text,
// adds its contents.
class LogSettingsCommand final : public LogReadingCommand {
 public:
  LogSettingsCommand() : LogReadingCommand("settings", "every settings block logged, with its ID; with ID that block") {}

 private:
  void AddOptions(CLI::App& command) override {
    command.add_option("ID", id_, "the block to show in full")->type_name("ID");
    command.footer(kLogSettingsFooter);
  }
  // Goes through all logged blocks and filters them here, remembering whether the wanted one
  // turned up.
  int RunOn(Context& context, store::LogReader& reader) override {
    std::ostream& out = context.environment.out;
    bool found = false;
    for (const store::SettingsBlockRecord& block : reader.SettingsBlocks()) {
      // Tests whether an ID was given, not its value, so an ID of 0 filters like any other.
      if (id_ && block.id != *id_) continue;
      found = true;
      if (context.format == Format::Json) {
        nlohmann::ordered_json json;
        json["id"] = block.id;
        // update merges the keys into this object and does not nest them. A key that is already
        // there has its value replaced, so the names in the place, the block and this function
        // must stay distinct.
        json.update(PlaceJson(block.place));
        json["direction"] = block.direction;
        json["outcome"] = block.outcome;
        json.update(SettingsRecord(block.block));
        out << json.dump() << '\n';
        continue;
      }
      out << block.id << "  " << LogTimeText(block.place.utc) << "  session " << block.place.session << "  "
          << block.direction << "  " << block.outcome << '\n';
      // Text shows the contents only for a single block; JSON has them in every line, with or
      // without ID.
      if (id_) WriteSettingsText(out, block.block);
    }
    OutputHolds(out, context.output);
    // Only an ID that matches nothing is an error. Without ID, a log that has no settings blocks
    // writes nothing and still ends with kDone.
    if (id_ && !found) {
      Complain(context, "no settings block " + std::to_string(*id_) + " in the bench log " +
                            context.log.file->string() + " (log settings lists them)");
      return kBadInput;
    }
    return kDone;
  }

  std::optional<std::int64_t> id_;
};

}  // namespace

std::unique_ptr<Command> MakeLogSettingsCommand() { return std::make_unique<LogSettingsCommand>(); }

}  // namespace cli
