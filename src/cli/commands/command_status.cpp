// uvra-cli status: one status block, or one per interval.

#include <CLI/CLI.hpp>

#include "cli/commands/commands.h"
#include "cli/commands/interval_option.h"
#include "cli/complain.h"
#include "cli/device/connection.h"
#include "cli/exit_status.h"
#include "cli/log/run_log.h"
#include "cli/output/file_io.h"
#include "cli/output/status_influx.h"
#include "cli/output/status_prometheus.h"
#include "cli/output/status_view.h"
#include "model/status/status_record.h"
#include "model/text/iso_time.h"

namespace cli {
namespace {

constexpr const char* kStatusFooter =
    "With --format json every block is one compact JSON object on a line of its own (JSON Lines),\n"
    "one block or many alike; --format csv writes one header line, then one line per block.\n";

struct StatusOptions {
  bool repeat = false;                          // --watch or --count
  std::optional<unsigned long> count;           // blocks to show; none: until interrupted
  std::chrono::milliseconds interval = model::kPollInterval;
  std::optional<std::string> outputFile;        // -o: each block replaces FILE whole
};

int ShowStatus(Context& context, const StatusOptions& options) {
  // A watch is logged; a single block is a glance and keeps nothing.
  RunLog log(context, options.repeat ? "status --watch" : "status", options.repeat);
  int exitStatus = kDone;
  const auto session = log.Open(exitStatus);
  if (!session) return exitStatus;

  Environment& environment = context.environment;
  std::ostream& out = environment.out;
  if (context.format == Format::Csv) out << model::StatusCsvHeader() << std::endl;
  const bool tagged = context.format == Format::Influx || context.format == Format::Prometheus;
  const std::string device = tagged ? AdapterPath(context) : std::string();
  // Prometheus: each exposition replaces the last, in FILE whole or on standard output.
  const auto expose = [&](const std::string& text) {
    if (!options.outputFile) {
      out << text;
      return true;
    }
    std::string error;
    if (WriteWholeFile(*options.outputFile, text, error)) return true;
    Complain(context, error);
    return false;
  };

  // The first block is the one asked for now, so none older than the run is shown.
  session->RequestStatus();
  unsigned long shown = 0;
  bool anyFailed = false;
  while (!options.count || shown < *options.count) {
    session->WaitUnlessInterrupted(options.interval, environment.interrupted);
    if (environment.interrupted()) break;
    const Session::StatusOutcome outcome = session->Poll();
    const auto received = environment.wallClock();
    log.Poll(*session, outcome);
    ++shown;
    if (!outcome.block) {
      anyFailed = true;
      Complain(context, (options.repeat ? model::IsoTime(received) + " " : std::string()) + "Status not read: " +
                            outcome.failure);
      if (context.format == Format::Prometheus && !expose(StatusPrometheusDown(device))) break;
      if (!options.repeat) break;
      continue;
    }
    switch (context.format) {
      case Format::Text:
        if (options.repeat) out << (shown > 1 ? "\n" : "") << model::IsoTime(received) << '\n';
        WriteStatusText(out, *outcome.block);
        break;
      case Format::Json:
        // One compact object a line (JSON Lines), one block or many alike, so
        // that every line stands alone and a script reads any count the same way.
        out << model::StatusRecord(*outcome.block, received).dump() << '\n';
        break;
      case Format::Csv:
        out << model::StatusCsvLine(model::StatusRecord(*outcome.block, received)) << '\n';
        break;
      case Format::Influx:
        out << StatusInfluxLine(model::StatusRecord(*outcome.block, received), device, received) << '\n';
        break;
      case Format::Prometheus:
        if (!expose(StatusPrometheusText(model::StatusRecord(*outcome.block, received), device, received))) {
          return kControllerFailure;
        }
        break;
    }
    // Every block reaches the file at once: a log survives a crash or a pulled plug.
    out.flush();
    if (!options.repeat) break;
  }
  return anyFailed ? kControllerFailure : kDone;
}

class StatusCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand("status", "the controller's status block: the twelve rows of the window");
    command_->add_flag("-w,--watch", options_.repeat, "one block per interval until Ctrl-C (JSON: one object a line)");
    interval_.AddTo(*command_);
    count_ = command_->add_option("-n,--count", countGiven_, "stop after N blocks (JSON: one object a line)")
                 ->check(CLI::Range(1ul, 1000000000ul));
    command_->add_option("-o,--output", options_.outputFile,
                         "--format prometheus: write to FILE, replacing it whole (for node_exporter's textfile "
                         "collector)");
    command_->footer(kStatusFooter);
  }
  bool Given() const override { return command_->parsed(); }
  bool Writes(Format) const override { return true; }
  std::optional<std::string> Check(const CheckContext& context) override {
    if (options_.outputFile && context.format != Format::Prometheus) return "status -o FILE is for --format prometheus";
    if (auto fault = interval_.Check()) return fault;
    options_.interval = interval_.Interval();
    if (*count_) {
      options_.count = countGiven_;
      options_.repeat = true;
    }
    return std::nullopt;
  }
  int Run(Context& context) override { return ShowStatus(context, options_); }

 private:
  CLI::App* command_ = nullptr;
  CLI::Option* count_ = nullptr;
  StatusOptions options_;
  IntervalOption interval_;
  unsigned long countGiven_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeStatusCommand() { return std::make_unique<StatusCommand>(); }

}  // namespace cli
