#pragma once
// What the log subcommands share: the log opened read-only (a missing file,
// logging off, or a file that cannot be read said in one line), and the span
// --from, --to and --session choose.

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/log/log_time.h"
#include "store/query/log_reader.h"

namespace cli {

// The log, or nothing with the reason said on standard error (exit status 2).
std::unique_ptr<store::LogReader> OpenLogReader(Context& context);

// The reason there is no log to read, or nothing when the file is there.
std::optional<std::string> MissingLog(const LogTarget& log);

class LogSpan {
 public:
  void AddTo(CLI::App& command);
  // Reads the options against now and the log's sessions; false with the
  // usage error said on standard error.
  bool Resolve(Context& context, store::LogReader& reader);

  model::WallTime from{};
  model::WallTime to{};
  std::optional<std::int64_t> session;
  // The sessions of the log by id, for the adapter a sample came from.
  std::vector<store::SessionRecord> sessions;

 private:
  std::optional<std::string> fromText_;
  std::optional<std::string> toText_;
  std::optional<std::int64_t> sessionGiven_;
};

}  // namespace cli
