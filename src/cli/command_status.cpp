// uvra-cli status: one status block, or one per interval.

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/exit_status.h"
#include "cli/status_view.h"

namespace cli {

int ShowStatus(Context& context, const StatusOptions& options) {
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  if (!session) return exitStatus;

  Environment& environment = context.environment;
  std::ostream& out = environment.out;
  if (context.format == Format::Csv) out << StatusCsvHeader() << std::endl;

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
      if (!options.repeat) break;
      continue;
    }
    switch (context.format) {
      case Format::Text:
        if (options.repeat) out << (shown > 1 ? "\n" : "") << IsoTime(received) << '\n';
        WriteStatusText(out, *outcome.block);
        break;
      case Format::Json:
        // Watching: one object a line, so that every line stands alone.
        out << (options.repeat ? StatusRecord(*outcome.block, received).dump()
                               : StatusRecord(*outcome.block, received).dump(2))
            << '\n';
        break;
      case Format::Csv:
        out << StatusCsvLine(StatusRecord(*outcome.block, received)) << '\n';
        break;
    }
    // Every block reaches the file at once: a log survives a crash or a pulled plug.
    out.flush();
    if (!options.repeat) break;
  }
  return anyFailed ? kControllerFailure : kDone;
}

}  // namespace cli
