// uvra-cli log events: what happened in a span, one line each: the program
// started and stopped, the adapter found, lost or in use, gaps without
// replies, warnings and faults, settings read and written, calibrations.

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_json.h"
#include "cli/log/log_reading.h"
#include "cli/output/standard_output.h"

namespace cli {
namespace {

class LogEventsCommand final : public LogReadingCommand {
 public:
  LogEventsCommand() : LogReadingCommand("events", "what happened in a span: adapter, gaps, warnings, faults, writes") {}

 private:
  void AddOptions(CLI::App& command) override { span_.AddTo(command); }
  int RunOn(Context& context, store::LogReader& reader) override {
    if (!span_.Resolve(context, reader)) return kBadInput;
    std::ostream& out = context.environment.out;
    for (const store::EventRecord& event : reader.Events(span_.from, span_.to)) {
      if (span_.session && event.place.session != *span_.session) continue;
      const bool noDetail = event.detail.empty() || event.detail == "{}";
      if (context.format == Format::Json) {
        nlohmann::ordered_json json = PlaceJson(event.place);
        json["kind"] = event.kind;
        json["detail"] = nlohmann::ordered_json::parse(noDetail ? std::string("{}") : event.detail, nullptr, false);
        out << json.dump() << '\n';
        continue;
      }
      out << LogTimeText(event.place.utc) << "  session " << event.place.session << "  " << event.kind
          << (noDetail ? std::string() : "  " + event.detail) << '\n';
    }
    OutputHolds(out, context.output);
    return kDone;
  }

  LogSpan span_;
};

}  // namespace

std::unique_ptr<Command> MakeLogEventsCommand() { return std::make_unique<LogEventsCommand>(); }

}  // namespace cli
