/*
 * Turns the calls a window makes on its journal into rows of one vector, which a test reads once
 * the window has acted. Each override copies its arguments into a single row and appends it, so
 * the vector holds the order of the calls across all kinds. The queries scan that vector afresh
 * when called and keep no state of their own.
 */
#pragma once
// A journal that keeps every row it is handed, in order, for the window's tests.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/journal/journal.h"

namespace uitest {

// One struct serves all kinds of call, so `kind` decides which of the fields below carry
// something; the rest keep their defaults.
struct JournalRow {
  enum class Kind { Begin, Poll, Event, Settings, Calibration, End };
  Kind kind = Kind::Poll;
  model::JournalStamp stamp{};
  model::SessionInfo session{};                // Begin
  std::optional<protocol::TStatusBlock> block{};  // Poll: none for a poll without a reply
  std::string name{};                          // Event: its kind; Settings: its direction; End: the reason
  nlohmann::json detail{};                     // Event's detail, Calibration's record
  protocol::TSettingsBlock settings{};         // Settings
  std::string outcome{};                       // Settings
};

class RecordingJournal final : public model::Journal {
 public:
  std::vector<JournalRow> rows;

  void BeginSession(const model::JournalStamp& stamp, const model::SessionInfo& info) override {
    rows.push_back({.kind = JournalRow::Kind::Begin, .stamp = stamp, .session = info});
  }
  void Poll(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) override {
    JournalRow row{.kind = JournalRow::Kind::Poll, .stamp = stamp};
    // The block is copied, so the row stays valid after the caller's block is gone; a null pointer
    // leaves the optional empty.
    if (block != nullptr) row.block = *block;
    rows.push_back(row);
  }
  void Event(const model::JournalStamp& stamp, model::JournalEvent event, const nlohmann::json& detail) override {
    rows.push_back({.kind = JournalRow::Kind::Event,
                    .stamp = stamp,
                    .name = std::string(model::JournalEventName(event)),
                    .detail = detail});
  }
  void Settings(const model::JournalStamp& stamp, model::SettingsDirection direction,
                const protocol::TSettingsBlock& block, std::string_view outcome) override {
    rows.push_back({.kind = JournalRow::Kind::Settings,
                    .stamp = stamp,
                    .name = std::string(model::SettingsDirectionName(direction)),
                    .settings = block,
                    .outcome = std::string(outcome)});
  }
  void Calibration(const model::JournalStamp& stamp, const nlohmann::json& record) override {
    rows.push_back({.kind = JournalRow::Kind::Calibration, .stamp = stamp, .detail = record});
  }
  void EndSession(const model::JournalStamp& stamp, std::string_view reason) override {
    rows.push_back({.kind = JournalRow::Kind::End, .stamp = stamp, .name = std::string(reason)});
  }

  // The pointers lead into `rows`: a further journal call may reallocate the vector, and Clear()
  // empties it, so use them before either happens.
  std::vector<const JournalRow*> Of(JournalRow::Kind kind) const {
    std::vector<const JournalRow*> found;
    for (const JournalRow& row : rows) {
      if (row.kind == kind) found.push_back(&row);
    }
    return found;
  }
  // The events' kinds, in order.
  std::vector<std::string> Events() const {
    std::vector<std::string> names;
    for (const JournalRow* row : Of(JournalRow::Kind::Event)) names.push_back(row->name);
    return names;
  }
  // Compares with the stored event names, not the enum; a name that was not logged gives 0.
  int CountOf(std::string_view event) const {
    const auto names = Events();
    return static_cast<int>(std::count(names.begin(), names.end(), event));
  }
  void Clear() { rows.clear(); }
};

}  // namespace uitest
