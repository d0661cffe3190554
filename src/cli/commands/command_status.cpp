// uvra-cli status: one status block, or one per interval.

#include "cli/commands/commands.h"
#include "cli/device/connection.h"
#include "cli/exit_status.h"
#include "cli/output/file_io.h"
#include "cli/output/status_influx.h"
#include "cli/output/status_prometheus.h"
#include "cli/output/status_view.h"

namespace cli {

int ShowStatus(Context& context, const StatusOptions& options) {
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  if (!session) return exitStatus;

  Environment& environment = context.environment;
  std::ostream& out = environment.out;
  if (context.format == Format::Csv) out << StatusCsvHeader() << std::endl;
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
    ++shown;
    if (!outcome.block) {
      anyFailed = true;
      Complain(context, (options.repeat ? IsoTime(received) + " " : std::string()) + "Status not read: " +
                            outcome.failure);
      if (context.format == Format::Prometheus && !expose(StatusPrometheusDown(device))) break;
      if (!options.repeat) break;
      continue;
    }
    switch (context.format) {
      case Format::Text:
        if (options.repeat) out << (shown > 1 ? "\n" : "") << IsoTime(received) << '\n';
        WriteStatusText(out, *outcome.block);
        break;
      case Format::Json:
        // One compact object a line (JSON Lines), one block or many alike, so
        // that every line stands alone and a script reads any count the same way.
        out << StatusRecord(*outcome.block, received).dump() << '\n';
        break;
      case Format::Csv:
        out << StatusCsvLine(StatusRecord(*outcome.block, received)) << '\n';
        break;
      case Format::Influx:
        out << StatusInfluxLine(StatusRecord(*outcome.block, received), device, received) << '\n';
        break;
      case Format::Prometheus:
        if (!expose(StatusPrometheusText(StatusRecord(*outcome.block, received), device, received))) {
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

}  // namespace cli
