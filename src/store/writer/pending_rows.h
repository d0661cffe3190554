#pragma once
// What the front end has handed over and the writer thread has not yet
// committed. `session` is the writer's own count of sessions; the writer
// maps it to the file's session id once that row is in.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "model/journal/journal.h"

namespace store {

struct SessionBeginRow {
  model::JournalStamp stamp;
  model::SessionInfo info;
};
struct SampleRow {
  model::JournalStamp stamp;
  std::optional<protocol::TStatusBlock> block;
};
struct EventRow {
  model::JournalStamp stamp;
  std::string kind;
  std::string detail;  // JSON text
};
struct SettingsBlockRow {
  model::JournalStamp stamp;
  std::string direction;
  std::string outcome;
  protocol::TSettingsBlock block;
};
struct CalibrationRow {
  model::JournalStamp stamp;
  std::string record;  // JSON text
};
struct SessionEndRow {
  model::JournalStamp stamp;
  std::string reason;
};

struct PendingRow {
  std::uint32_t session = 0;
  using Row = std::variant<SessionBeginRow, SampleRow, EventRow, SettingsBlockRow, CalibrationRow, SessionEndRow>;
  Row row;
};

}  // namespace store
