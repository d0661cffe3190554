#pragma once
// The log read back, on a read-only connection that never blocks the writer
// (WAL). Every list comes in (session, seq) order: the order things happened
// in, whatever the wall clock said.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/history/history.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "store/sqlite/database.h"

namespace store {

struct SessionRecord {
  std::int64_t id = 0;
  model::WallTime started{};
  std::optional<model::WallTime> ended;  // none: still running, or it did not end cleanly
  std::string endReason;
  std::string program;
  std::string version;
  std::string adapterPath;
  std::string adapterStrings;
};

// Where a row sits: its session and seq, its wall time and session clock.
struct RowPlace {
  std::int64_t session = 0;
  std::int64_t seq = 0;
  model::WallTime utc{};
  std::int64_t steadyMs = 0;
};

struct SampleRecord {
  RowPlace place;
  std::optional<protocol::TStatusBlock> block;  // none: the poll had no reply
};

struct MinuteRecord {
  RowPlace place;  // seq of its first poll, utc the minute's start
  std::int64_t polls = 0;
  std::int64_t replies = 0;
  // Least and greatest of cells 1 to 4, spread, battery (mV) and temperature
  // (degrees C); none where no poll of the minute had a reply.
  std::array<std::optional<std::int64_t>, 7> low{};
  std::array<std::optional<std::int64_t>, 7> high{};
  std::uint8_t marks = 0;
  bool joined = false;  // its first reply directly follows a reply
};

struct EventRecord {
  RowPlace place;
  std::string kind;
  std::string detail;  // JSON
};

struct SettingsBlockRecord {
  RowPlace place;
  std::string direction;
  std::string outcome;
  protocol::TSettingsBlock block;
  std::int64_t id = 0;  // the row's own, which names the block to a user
};

// An event with what the log knew at its moment: the last poll that brought
// a reply at or before it in its own session, and the last settings block
// read before it (in any earlier session too: the controller keeps its
// settings). Either is none where the log holds no such row.
struct EventContextRecord {
  EventRecord event;
  std::optional<SampleRecord> sample;  // its block always there
  std::optional<SettingsBlockRecord> settingsRead;
};

struct CalibrationRecord {
  RowPlace place;
  std::string record;  // JSON
};

struct LogStats {
  std::uintmax_t fileBytes = 0;  // the file with its WAL
  std::int64_t sessions = 0, samples = 0, minutes = 0, events = 0, settingsBlocks = 0, calibrations = 0;
  std::optional<model::WallTime> oldest, newest;
  struct Day {
    model::WallTime day{};  // UTC midnight
    std::int64_t samples = 0;
    std::int64_t bytes = 0;  // its samples' share of the sample table
  };
  std::vector<Day> days;
};

class LogReader {
 public:
  // Throws sqlite::Error when the file cannot be read.
  explicit LogReader(const std::filesystem::path& file, const std::string& vfs = {});

  std::vector<SessionRecord> Sessions();
  // Polls with a wall time in [from, to).
  void Samples(model::WallTime from, model::WallTime to, const std::function<void(const SampleRecord&)>& visit);
  // The same of session `firstSession` and later ones only. The sample
  // table has no index on time, but its rows lie in session order: the rows
  // of earlier sessions are not even read.
  void Samples(model::WallTime from, model::WallTime to, std::int64_t firstSession,
               const std::function<void(const SampleRecord&)>& visit);
  std::vector<MinuteRecord> Minutes(model::WallTime from, model::WallTime to);
  std::vector<EventRecord> Events(model::WallTime from, model::WallTime to);
  // The events with a wall time in [from, to), each with its context.
  std::vector<EventContextRecord> EventsWithContext(model::WallTime from, model::WallTime to);
  std::vector<SettingsBlockRecord> SettingsBlocks();
  std::vector<CalibrationRecord> Calibrations();
  LogStats Stats();
  // "ok", or what SQLite found wrong, one line each.
  std::vector<std::string> IntegrityCheck();
  // A consistent copy made by SQLite while the log may be written; `to` must
  // not exist yet (or be empty).
  void Backup(const std::filesystem::path& to);

 private:
  std::filesystem::path file_;
  sqlite::Database db_;
};

}  // namespace store
