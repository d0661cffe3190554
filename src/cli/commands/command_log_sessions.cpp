// uvra-cli log sessions: every run that logged, one line each.

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/commands/log_commands.h"
#include "cli/log/log_json.h"
#include "cli/output/standard_output.h"

namespace cli {
namespace {

// Lists the sessions in the order the reader returns them. It has no options of its own, so every
// session is shown.
class LogSessionsCommand final : public LogReadingCommand {
 public:
  LogSessionsCommand()
      : LogReadingCommand("sessions", "every run that logged: ID, start, end, program, version, adapter") {}

 private:
  void AddOptions(CLI::App&) override {}
  int RunOn(Context& context, store::LogReader& reader) override {
    std::ostream& out = context.environment.out;
    for (const store::SessionRecord& s : reader.Sessions()) {
      // One compact object a line, not an array, so a reader can take the sessions one at a time.
      if (context.format == Format::Json) {
        nlohmann::ordered_json json;
        json["id"] = s.id;
        json["started"] = LogTimeText(s.started);
        // A session without an end gets null, so the key is there for every session. Both branches
        // are spelled as JSON values because the conditional needs one common type.
        json["ended"] = s.ended ? nlohmann::ordered_json(LogTimeText(*s.ended)) : nlohmann::ordered_json();
        json["end_reason"] = s.endReason;
        json["program"] = s.program;
        json["version"] = s.version;
        json["adapter_path"] = s.adapterPath;
        json["adapter_strings"] = s.adapterStrings;
        out << json.dump() << '\n';
        continue;
      }
      // The end reason appears only beside an end time. Without one the record does not tell a
      // session still running from one cut off, and the text says so. An empty adapter path reads
      // "no adapter" here, while JSON keeps the empty string.
      out << s.id << "  " << LogTimeText(s.started) << "  "
          << (s.ended ? LogTimeText(*s.ended) + " " + s.endReason : std::string("(running, or not ended cleanly)"))
          << "  " << s.program << ' ' << s.version << "  "
          << (s.adapterPath.empty() ? std::string("no adapter") : s.adapterPath + " (" + s.adapterStrings + ")")
          << '\n';
    }
    OutputHolds(out, context.output);
    return kDone;
  }
};

}  // namespace

std::unique_ptr<Command> MakeLogSessionsCommand() { return std::make_unique<LogSessionsCommand>(); }

}  // namespace cli
