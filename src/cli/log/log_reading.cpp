/*
 * Opens the bench log for reading and turns the span options into bounds and a session.
 * OpenLogReader asks MissingLog first, and either its reason or an sqlite error becomes one
 * complaint and a null pointer. A LogSpan is bound by AddTo, filled when the command line is
 * parsed, then settled by Resolve, whose results count only when it returns true.
 */
#include "cli/log/log_reading.h"

#include <system_error>

#include "cli/complain.h"
#include "store/sqlite/error.h"

namespace cli {

std::optional<std::string> MissingLog(const LogTarget& log) {
  if (!log.file) return log.off + ": there is no bench log to read";
  std::error_code error;
  // The error_code overload does not throw; a directory or an unreachable path is reported like an
  // absent file.
  if (!std::filesystem::is_regular_file(*log.file, error)) {
    return "no bench log at " + log.file->string() + " (nothing has been logged there yet; --log FILE names another)";
  }
  return std::nullopt;
}

std::unique_ptr<store::LogReader> OpenLogReader(Context& context) {
  if (const auto missing = MissingLog(context.log)) {
    Complain(context, *missing);
    return nullptr;
  }
  try {
    return std::make_unique<store::LogReader>(*context.log.file);
  } catch (const store::sqlite::Error& e) {
    Complain(context, "the bench log " + context.log.file->string() + " cannot be read: " + e.what());
  }
  return nullptr;
}

void LogSpan::AddTo(CLI::App& command) {
  // The parser keeps references to these members, so this object must stay in place until parsing
  // is done.
  command.add_option("--from", fromText_,
                     "from then on: -30m, -1h, -24h, -7d, or an ISO time, local or UTC with Z (default: the "
                     "log's start)")
      ->type_name("TIME");
  command.add_option("--to", toText_, "up to then, the same forms (default: now and after)")->type_name("TIME");
  command.add_option("--session", sessionGiven_, "this session only (log sessions lists them)")->type_name("ID");
}

bool LogSpan::Resolve(Context& context, store::LogReader& reader) {
  // Taken once, so that --from -1h and --to -30m count back from the same instant and lie exactly
  // 30 minutes apart.
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(context.environment.wallClock());
  from = model::WallTime{};
  to = model::WallTime::max();
  std::string error;
  if (fromText_) {
    const auto time = ParseLogTime(*fromText_, now, ProcessLocalToUtc, error);
    if (!time) {
      Complain(context, "--from: " + error);
      return false;
    }
    from = *time;
  }
  if (toText_) {
    const auto time = ParseLogTime(*toText_, now, ProcessLocalToUtc, error);
    if (!time) {
      Complain(context, "--to: " + error);
      return false;
    }
    to = *time;
  }
  // Equal bounds pass; an omitted --to is the largest time and never fails here.
  if (to < from) {
    Complain(context, "--to is before --from: nothing lies between them");
    return false;
  }
  sessions = reader.Sessions();
  session = sessionGiven_;
  if (session && std::none_of(sessions.begin(), sessions.end(),
                              [&](const store::SessionRecord& s) { return s.id == *session; })) {
    Complain(context, "no session " + std::to_string(*session) + " in the bench log " + context.log.file->string() +
                          " (log sessions lists them)");
    return false;
  }
  return true;
}

}  // namespace cli
