// uvra-cli log show: the polls of a span as status writes them, so that one
// tool reads both: the CSV has exactly status --format csv's columns, the
// JSON lines its fields, the influx lines their time stamps (for back-filling
// a database). A poll that brought no reply is a line of its own in text and
// JSON; the CSV and influx lines leave it out, as the window's saved history
// and status --format csv do, so a logged day's CSV is the window's CSV of it.

#include <CLI/CLI.hpp>

#include <map>

#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_json.h"
#include "cli/log/log_reading.h"
#include "cli/output/standard_output.h"
#include "cli/output/status_influx.h"
#include "model/status/status_record.h"
#include "model/status/status_texts.h"
#include "platform/number_text.h"

namespace cli {
namespace {

constexpr const char* kShowFooter =
    "--format csv has the columns of status --format csv; json one object a line with the session (a poll\n"
    "without a reply: its time, the rest null); influx the lines of status --format influx with the poll's\n"
    "own time stamp; text one line per poll. csv and influx leave out the polls without a reply.\n";

std::string Volts(float value) { return platform::FormatFixed(value, 5, 2, '.'); }

std::string TextLine(const store::SampleRecord& sample) {
  const std::string time = LogTimeText(sample.place.utc);
  if (!sample.block) return time + "  no reply";
  const protocol::TStatusBlock& b = *sample.block;
  return time + "  " + Volts(b.BatteryVoltage()) + " V  cells " + Volts(b.Cell1Voltage()) + ' ' +
         Volts(b.Cell2Voltage()) + ' ' + Volts(b.Cell3Voltage()) + ' ' + Volts(b.Cell4Voltage()) + " V  " +
         std::to_string(b.Temperature()) + " \u00B0C  " + model::StateText(b.StateFlags());
}

// StatusRecord's keys, every one but the time empty.
nlohmann::ordered_json GapRecord(model::WallTime time) {
  nlohmann::ordered_json record = model::StatusRecord(protocol::TStatusBlock{}, time);
  for (auto& [key, value] : record.items()) {
    if (key != "time") value = nullptr;
  }
  return record;
}

class LogShowCommand final : public LogReadingCommand {
 public:
  LogShowCommand() : LogReadingCommand("show", "the polls of a span, as status writes them") {}
  bool Writes(Format format) const override { return format != Format::Prometheus; }

 private:
  void AddOptions(CLI::App& command) override {
    span_.AddTo(command);
    command.footer(kShowFooter);
  }
  int RunOn(Context& context, store::LogReader& reader) override {
    if (!span_.Resolve(context, reader)) return kBadInput;
    std::map<std::int64_t, std::string> devices;
    for (const store::SessionRecord& s : span_.sessions) devices[s.id] = s.adapterPath;
    std::ostream& out = context.environment.out;
    if (context.format == Format::Csv) out << model::StatusCsvHeader() << '\n';
    reader.Samples(span_.from, span_.to, [&](const store::SampleRecord& sample) {
      if (span_.session && sample.place.session != *span_.session) return;
      const model::WallTime time = sample.place.utc;
      switch (context.format) {
        case Format::Text: out << TextLine(sample) << '\n'; break;
        case Format::Csv:
          if (sample.block) out << model::StatusCsvLine(model::StatusRecord(*sample.block, time)) << '\n';
          break;
        case Format::Json: {
          nlohmann::ordered_json record = sample.block ? model::StatusRecord(*sample.block, time) : GapRecord(time);
          record["session"] = sample.place.session;
          out << record.dump() << '\n';
          break;
        }
        case Format::Influx:
          if (sample.block) {
            out << StatusInfluxLine(model::StatusRecord(*sample.block, time), devices[sample.place.session], time)
                << '\n';
          }
          break;
        case Format::Prometheus: break;  // refused with the options
      }
    });
    OutputHolds(out, context.output);
    return kDone;
  }

  LogSpan span_;
};

}  // namespace

std::unique_ptr<Command> MakeLogShowCommand() { return std::make_unique<LogShowCommand>(); }

}  // namespace cli
