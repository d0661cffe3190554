#pragma once
// The bench log as the front ends see it: what they report, never how it is
// kept. Every call hands its values over and returns; a journal that stores
// them does so off the caller's thread, so a poll never waits for a disk.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "model/history/history.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace model {

// When something happened. `utc` is what a person reads; `seq` counts every
// row of a session and is the order every query follows; `steady` is the
// steady clock since the session began and is what ages a row, so that a wall
// clock stepped back or forward neither reorders rows nor ages them early.
struct JournalStamp {
  WallTime utc{};
  std::uint64_t seq = 0;
  std::chrono::milliseconds steady{0};
};

// Who logs: the program and, once one is open, the adapter.
struct SessionInfo {
  std::string program;         // uvra, uvra-demo, uvra-cli
  std::string version;
  std::string adapterPath;     // empty while none is open
  std::string adapterStrings;  // maker, product, serial as the adapter reports them
};

enum class JournalEvent {
  ProgramStarted,
  ProgramStopped,
  AdapterFound,
  AdapterLost,
  AdapterInUse,
  NoReplyBegan,
  NoReplyEnded,
  WarningBegan,
  WarningEnded,
  FaultBegan,
  FaultEnded,
  SettingsRead,
  SettingsWritten,  // detail: the verification of the write
  Calibrated,       // detail: the factors before and after
  ClockStepped,     // detail: by how much (see ClockStep)
};
// The kind as the log stores it: program_started, adapter_found, ...
std::string_view JournalEventName(JournalEvent event);
inline constexpr int kJournalEventCount = static_cast<int>(JournalEvent::ClockStepped) + 1;
// The kind a log's row names; none for a name no program writes.
std::optional<JournalEvent> JournalEventNamed(std::string_view name);

enum class SettingsDirection { Read, Written };
// read, written
std::string_view SettingsDirectionName(SettingsDirection direction);

class Journal {
 public:
  virtual ~Journal() = default;
  virtual void BeginSession(const JournalStamp& stamp, const SessionInfo& info) = 0;
  // One poll; `block` is null for a poll that brought no reply. Called every
  // 800 ms from the poll path: it only hands the sample over.
  virtual void Poll(const JournalStamp& stamp, const protocol::TStatusBlock* block) = 0;
  virtual void Event(const JournalStamp& stamp, JournalEvent event, const nlohmann::json& detail) = 0;
  // A settings block read from or written to the controller; `outcome` in
  // plain words (verified, differs at row 3, no reply, ...).
  virtual void Settings(const JournalStamp& stamp, SettingsDirection direction, const protocol::TSettingsBlock& block,
                        std::string_view outcome) = 0;
  // The record `uvra-cli calibrate --record` writes.
  virtual void Calibration(const JournalStamp& stamp, const nlohmann::json& record) = 0;
  // `reason`: closed for a clean end.
  virtual void EndSession(const JournalStamp& stamp, std::string_view reason) = 0;
};

// Logging off: everything is dropped.
class NoJournal final : public Journal {
 public:
  void BeginSession(const JournalStamp&, const SessionInfo&) override {}
  void Poll(const JournalStamp&, const protocol::TStatusBlock*) override {}
  void Event(const JournalStamp&, JournalEvent, const nlohmann::json&) override {}
  void Settings(const JournalStamp&, SettingsDirection, const protocol::TSettingsBlock&, std::string_view) override {}
  void Calibration(const JournalStamp&, const nlohmann::json&) override {}
  void EndSession(const JournalStamp&, std::string_view) override {}
};

}  // namespace model
