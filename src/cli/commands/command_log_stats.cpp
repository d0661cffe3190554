// uvra-cli log stats: the file's size, its rows, the span they cover and
// how much each day of polls takes.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_json.h"
#include "cli/output/standard_output.h"

namespace cli {
namespace {

// Units are steps of 1024 with one decimal: 1536 gives "1.5 kB" and 1048576 gives "1.0 MB". The
// unit is chosen before rounding, so 1048575, one byte below the limit, reads "1024.0 kB". MB is
// the largest unit, however big the file.
std::string Size(std::uintmax_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// Keeps the first ten characters of the time text, which relies on LogTimeText starting with a
// date of that length, as in 2024-05-01.
std::string Day(model::WallTime day) { return LogTimeText(day).substr(0, 10); }

class LogStatsCommand final : public LogReadingCommand {
 public:
  LogStatsCommand() : LogReadingCommand("stats", "the log's size, rows, span and size per day") {}

 private:
  void AddOptions(CLI::App&) override {}
  // Takes the figures from the reader once and writes them as one indented JSON object or as a
  // table. The JSON branch returns early, so whatever follows it is text only.
  int RunOn(Context& context, store::LogReader& reader) override {
    const store::LogStats stats = reader.Stats();
    std::ostream& out = context.environment.out;
    if (context.format == Format::Json) {
      nlohmann::ordered_json json;
      json["file"] = context.log.file->string();
      json["bytes"] = stats.fileBytes;
      json["sessions"] = stats.sessions;
      json["samples"] = stats.samples;
      json["minutes"] = stats.minutes;
      json["events"] = stats.events;
      json["settings_blocks"] = stats.settingsBlocks;
      json["calibrations"] = stats.calibrations;
      // An empty log has no oldest or newest time; both keys are still written, as null.
      json["oldest"] = stats.oldest ? nlohmann::ordered_json(LogTimeText(*stats.oldest)) : nlohmann::ordered_json();
      json["newest"] = stats.newest ? nlohmann::ordered_json(LogTimeText(*stats.newest)) : nlohmann::ordered_json();
      // Made an array before the loop, so a log without polls gives [] and not a missing key.
      json["days"] = nlohmann::ordered_json::array();
      for (const auto& day : stats.days) {
        // The braces hold pairs that each start with a string, which the JSON library turns into
        // an object, so every day is an object with three keys.
        json["days"].push_back({{"day", Day(day.day)}, {"samples", day.samples}, {"bytes", day.bytes}});
      }
      out << json.dump(2) << '\n';
      OutputHolds(out, context.output);
      return kDone;
    }
    // The span reads the newest time whenever there is an oldest one, so the reader must set both
    // or neither. The size is given twice, rounded for reading and exact in bytes.
    out << "File             " << context.log.file->string() << '\n'
        << "Size             " << Size(stats.fileBytes) << " (" << stats.fileBytes << " bytes, with its WAL)\n"
        << "Sessions         " << stats.sessions << '\n'
        << "Polls            " << stats.samples << '\n'
        << "Minutes          " << stats.minutes << '\n'
        << "Events           " << stats.events << '\n'
        << "Settings blocks  " << stats.settingsBlocks << '\n'
        << "Calibrations     " << stats.calibrations << '\n'
        << "Span             "
        << (stats.oldest ? LogTimeText(*stats.oldest) + " to " + LogTimeText(*stats.newest) : std::string("empty"))
        << '\n';
    // The heading is left out when there are no days to put under it.
    if (!stats.days.empty()) out << "Polls per day (UTC) and their share of the file:\n";
    for (const auto& day : stats.days) {
      out << "  " << Day(day.day) << "  " << day.samples << "  " << Size(static_cast<std::uintmax_t>(day.bytes))
          << '\n';
    }
    OutputHolds(out, context.output);
    return kDone;
  }
};

}  // namespace

std::unique_ptr<Command> MakeLogStatsCommand() { return std::make_unique<LogStatsCommand>(); }

}  // namespace cli
