// uvra-cli log prune: retention now, as the writers run it in small steps:
// polls older than --keep-samples days go, minutes, events, settings blocks
// and calibrations older than --keep-minutes days. Ages are read on each
// session's own clock, so a wall clock stepped forward ages nothing early.

#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_reading.h"
#include "cli/output/standard_output.h"
#include "store/retention/retention.h"
#include "store/schema/schema.h"
#include "store/sqlite/error.h"
#include "store/writer/log_file.h"

namespace cli {
namespace {

// Derives from Command directly and opens the log itself, for writing, so it also looks for a
// missing log and catches database errors on its own.
class LogPruneCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand("prune", "remove what is older than the log keeps, now");
    // The range keeps both ages at one day or more, so 0 or a negative number is refused while the
    // command line is parsed and never reaches the retention policy.
    command_->add_option("--keep-samples", keepSamples_, "days of polls at full resolution (default 30)")
        ->type_name("DAYS")
        ->check(CLI::Range(1, 36500));
    command_->add_option("--keep-minutes", keepMinutes_,
                         "days of minutes, events, settings blocks and calibrations (default 730)")
        ->type_name("DAYS")
        ->check(CLI::Range(1, 36500));
  }
  bool Given() const override { return command_->parsed(); }
  // Compares the values in force, defaults included: --keep-samples 800 alone is refused, because
  // --keep-minutes is still 730. Equal values pass.
  std::optional<std::string> Check(const CheckContext&) override {
    if (keepMinutes_ < keepSamples_) return "--keep-minutes is shorter than --keep-samples";
    return std::nullopt;
  }
  // Checks that the log is there and of a kind it may change, opens it, then repeats PruneStep
  // until a step removes nothing. Steps of 500, 120 and 0 rows end the loop with 620 pruned. Each
  // failure before the report is told to the user and gives kBadInput.
  int Run(Context& context) override {
    if (const auto missing = MissingLog(context.log)) {
      Complain(context, *missing);
      return kBadInput;
    }
    const std::filesystem::path& file = *context.log.file;
    // Read once and used for the opening and for every step, so the age limit stands still while
    // the loop runs.
    const auto now = context.environment.wallClock();
    std::size_t pruned = 0;
    try {
      // Only a log this program writes: a damaged or newer file is left as it is.
      const store::FileSchema schema = store::Probe(file);
      if (schema.kind != store::FileSchema::Kind::Current && schema.kind != store::FileSchema::Kind::Older) {
        Complain(context, "the bench log " + file.string() +
                              " is not one this uvra-cli prunes (damaged, not a bench log, or from a newer uvra); "
                              "log check tells more");
        return kBadInput;
      }
      store::OpenedLog opened = store::OpenLogForWriting(file, std::chrono::milliseconds{5000}, now);
      // An opening that fails can also come back as an empty db with a notice, not as an
      // exception, so it needs this test beside the catch below.
      if (!opened.db) {
        Complain(context, opened.notice);
        return kBadInput;
      }
      const store::RetentionPolicy policy{std::chrono::days{keepSamples_}, std::chrono::days{keepMinutes_}};
      const std::int64_t nowMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
      while (const std::size_t step = store::PruneStep(*opened.db, policy, nowMs)) pruned += step;
      // Comes after the last step, since it is the removed rows that leave pages free.
      store::ReleaseFreePages(*opened.db);
      // Last of the writes: a truncating checkpoint moves what the WAL holds into the database
      // file and cuts the WAL to zero length, so it has to follow both the pruning and the release
      // of pages.
      opened.db->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const store::sqlite::Error& e) {
      Complain(context, "the bench log " + file.string() + " was not pruned: " + e.what());
      return kBadInput;
    }
    std::ostream& out = context.environment.out;
    // JSON is written even when quiet is set; quiet silences only the sentence for people.
    if (context.format == Format::Json) {
      out << nlohmann::ordered_json{{"pruned_rows", pruned},
                                    {"keep_samples_days", keepSamples_},
                                    {"keep_minutes_days", keepMinutes_}}
                 .dump()
          << '\n';
    } else if (!context.quiet) {
      out << pruned << " rows pruned: polls older than " << keepSamples_ << " days, the rest older than "
          << keepMinutes_ << " days.\n";
    }
    OutputHolds(out, context.output);
    return kDone;
  }

 private:
  CLI::App* command_ = nullptr;
  // The two defaults are also spelled out in the help texts in AddTo, so a change here needs the
  // same change there.
  int keepSamples_ = 30;
  int keepMinutes_ = 730;
};

}  // namespace

std::unique_ptr<Command> MakeLogPruneCommand() { return std::make_unique<LogPruneCommand>(); }

}  // namespace cli
