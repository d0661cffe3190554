// uvra-cli status: one status block, or one per interval.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <sstream>
#include <system_error>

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
#include "platform/line_append.h"

namespace cli {
namespace {

constexpr const char* kStatusFooter =
    "With --format json every block is one compact JSON object on a line of its own (JSON Lines),\n"
    "one block or many alike; --format csv writes one header line, then one line per block.\n";

struct StatusOptions {
  bool repeat = false;                          // --watch or --count
  std::optional<unsigned long> count;           // blocks to show; none: until interrupted
  std::chrono::milliseconds interval = model::kPollInterval;
  std::optional<std::string> outputFile;        // -o FILE
};

// -o FILE. Prometheus, and any single block: each block replaces FILE whole,
// so that a reader never meets half a file and a failed read leaves the old
// one. A watch in the other formats appends each block to FILE as a log (a
// failed append leaves FILE as it was). A failed write is said once, and
// once more when FILE is written again; the watch goes on meanwhile.
class StatusFile {
 public:
  StatusFile(Context& context, std::string path, bool replace)
      : context_(context), path_(std::move(path)), replace_(replace) {}

  // Whether FILE can be written at all, asked before the controller is read.
  bool Open(std::string& error) {
    if (replace_) return writer_.Open(path_, error);
    std::error_code code;
    if (std::filesystem::is_directory(path_, code)) {
      error = "cannot write " + path_ + ": " + std::make_error_code(std::errc::is_a_directory).message();
      return false;
    }
    if (const auto failure = platform::CheckAppendable(path_)) {
      error = "cannot write " + path_ + ": " + *failure;
      return false;
    }
    return true;
  }
  // An appended log gets its CSV header only once, at its start: it goes
  // with the first block that reaches a file that is still empty.
  void StartWith(std::string header) { header_ = std::move(header); }

  // `stamp`: the block's time for a watch's messages, or empty.
  bool Write(const std::string& text, const std::string& stamp) {
    std::string error;
    bool written = false;
    if (replace_) {
      written = writer_.Commit(text, error);
    } else {
      std::error_code code;
      const bool empty = std::filesystem::file_size(path_, code) == 0 && !code;
      std::string line = (empty ? header_ : std::string()) + text;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      const auto failure = platform::AppendLine(path_, line);
      written = !failure;
      if (failure) error = "cannot write " + path_ + ": " + *failure;
    }
    if (!written) {
      everFailed_ = true;
      if (!failing_) Complain(context_, stamp + error + (stamp.empty() ? "" : "; trying again with each block"));
    } else if (failing_) {
      Complain(context_, stamp + path_ + " written again");
    }
    failing_ = !written;
    return written;
  }
  bool EverFailed() const { return everFailed_; }

  // The way out of a Prometheus watch, or a run that found no controller to
  // read: the file says uvra_up 0, so that the scraper shows the controller
  // as not read rather than the last values as current. A file that cannot
  // say so is removed.
  void MarkDown(const std::string& device) {
    std::string error;
    if (writer_.Commit(StatusPrometheusDown(device), error)) return;
    std::error_code code;
    std::filesystem::remove(path_, code);
    Complain(context_, error + (code ? "; cannot remove it either: " + code.message()
                                     : "; removed it, so that no old values are taken as current"));
  }

 private:
  Context& context_;
  std::string path_;
  bool replace_;
  WholeFileWriter writer_;
  std::string header_;
  bool failing_ = false;
  bool everFailed_ = false;
};

// Runs `action` when it goes out of scope, on every way out of the watch.
template <typename Action>
class OnExit {
 public:
  explicit OnExit(Action action) : action_(std::move(action)) {}
  ~OnExit() { action_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  Action action_;
};

int ShowStatus(Context& context, const StatusOptions& options) {
  const bool prometheus = context.format == Format::Prometheus;
  std::optional<StatusFile> file;
  if (options.outputFile) {
    // A file that cannot be written is said before the controller is read.
    file.emplace(context, *options.outputFile, prometheus || !options.repeat);
    std::string error;
    if (!file->Open(error)) {
      Complain(context, error);
      return kBadInput;
    }
  }
  // A watch is logged; a single block is a glance and keeps nothing.
  RunLog log(context, options.repeat ? "status --watch" : "status", options.repeat);
  int exitStatus = kDone;
  const auto session = log.Open(exitStatus);
  if (!session) {
    // No controller to read (none found, in use): a Prometheus file left by
    // an earlier run no longer shows its values as current.
    if (file && prometheus) file->MarkDown(AdapterPath(context));
    return exitStatus;
  }

  Environment& environment = context.environment;
  const bool tagged = context.format == Format::Influx || prometheus;
  const std::string device = tagged ? AdapterPath(context) : std::string();
  // A watch that leaves a Prometheus file leaves it saying the controller is not read.
  const OnExit markDown([&] {
    if (file && prometheus && options.repeat) file->MarkDown(device);
  });

  // Each block's text goes here first, then to standard output or FILE.
  std::ostringstream block;
  bool outputLost = false;
  const auto deliver = [&](const std::string& stamp) {
    const std::string text = block.str();
    block.str({});
    if (file) return file->Write(text, stamp);
    environment.out << text;
    // Every block reaches the output at once: a log survives a crash or a pulled plug.
    outputLost = !OutputHolds(environment.out, context.output);
    return !outputLost;
  };
  if (context.format == Format::Csv) {
    const std::string header = model::StatusCsvHeader() + "\n";
    if (!file) {
      block << header;
      if (!deliver("")) return kDone;
    } else if (options.repeat) {
      file->StartWith(header);
    } else {
      block << header;  // a replaced file: the header goes with its block
    }
  }

  // The first block is the one asked for now, so none older than the run is shown.
  session->RequestStatus();
  unsigned long shown = 0;
  bool anyFailed = false;
  while (!options.count || shown < *options.count) {
    session->WaitUnlessInterrupted(options.interval, environment.interrupted);
    if (environment.interrupted()) break;
    const Session::StatusOutcome outcome = session->Poll();
    const auto received = environment.wallClock();
    const std::string stamp = options.repeat ? model::IsoTime(received) + " " : std::string();
    log.Poll(*session, outcome);
    ++shown;
    if (!outcome.block) {
      anyFailed = true;
      Complain(context, stamp + "Status not read: " + outcome.failure);
      if (prometheus) {
        // Prometheus: the exposition says the block is not read, in FILE whole or on standard output.
        block.str({});
        block << StatusPrometheusDown(device);
        deliver(stamp);
        if (outputLost) break;
      }
      if (!options.repeat) break;
      continue;
    }
    switch (context.format) {
      case Format::Text:
        if (options.repeat) block << (shown > 1 ? "\n" : "") << model::IsoTime(received) << '\n';
        WriteStatusText(block, *outcome.block);
        break;
      case Format::Json:
        // One compact object a line (JSON Lines), one block or many alike, so
        // that every line stands alone and a script reads any count the same way.
        block << model::StatusRecord(*outcome.block, received).dump() << '\n';
        break;
      case Format::Csv:
        block << model::StatusCsvLine(model::StatusRecord(*outcome.block, received)) << '\n';
        break;
      case Format::Influx:
        block << StatusInfluxLine(model::StatusRecord(*outcome.block, received), device, received) << '\n';
        break;
      case Format::Prometheus:
        block << StatusPrometheusText(model::StatusRecord(*outcome.block, received), device, received);
        break;
    }
    deliver(stamp);
    // Standard output that is gone ends the watch; FILE is tried again with the next block.
    if (outputLost) break;
    if (!options.repeat) break;
  }
  if (file && file->EverFailed()) return kBadInput;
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
                         "write to FILE: each block replaces it whole (--format prometheus, for node_exporter's "
                         "textfile collector, or a single block); a watch in the other formats appends to it");
    command_->footer(kStatusFooter);
  }
  bool Given() const override { return command_->parsed(); }
  bool Writes(Format) const override { return true; }
  std::optional<std::string> Check(const CheckContext&) override {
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
