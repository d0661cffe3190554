#pragma once
// The settings blocks of the bench log, newest first, each with its session,
// read on the caller's thread: a few hundred rows take milliseconds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/history/history.h"
#include "protocol/settings_block.h"

namespace ui {

struct LoggedSettingsBlock {
  std::int64_t id = 0;  // the log's own, which names the block to the user
  model::WallTime utc{};
  std::string direction;  // "read" or "written"
  std::string outcome;
  std::int64_t session = 0;
  std::string program;      // of the session
  std::string adapterPath;  // of the session; empty when it opened none
  protocol::TSettingsBlock block;
};

struct SettingsLogListing {
  std::vector<LoggedSettingsBlock> blocks;  // the newest first
  // One line when there is nothing to list for a reason: logging is off, or
  // the file cannot be read. Empty otherwise, no blocks logged yet included.
  std::string problem;
};

inline constexpr const char* kLogOffText = "The bench log is off: no settings blocks are logged.";

// `file` none: logging is off. A file not made yet holds no blocks.
SettingsLogListing ReadSettingsLog(const std::optional<std::filesystem::path>& file);

}  // namespace ui
