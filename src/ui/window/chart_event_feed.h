#pragma once
// The window's journal as the chart sees it: every row goes on to the bench
// log unchanged, and each event also becomes a marker on the chart, with the
// reply before it in this session and the last settings read, as the log
// will know them.

#include <functional>
#include <optional>

#include "model/journal/journal.h"
#include "ui/chart/chart_events.h"

namespace ui {

class ChartEventFeed final : public model::Journal {
 public:
  using Sink = std::function<void(ChartEvent event)>;
  // `sink` is run on the caller's thread for every event.
  ChartEventFeed(model::Journal& log, Sink sink) : log_(log), sink_(std::move(sink)) {}

  void BeginSession(const model::JournalStamp& stamp, const model::SessionInfo& info) override;
  void Poll(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) override;
  void Event(const model::JournalStamp& stamp, model::JournalEvent event, const nlohmann::json& detail) override;
  void Settings(const model::JournalStamp& stamp, model::SettingsDirection direction,
                const protocol::TSettingsBlock& block, std::string_view outcome) override;
  void Calibration(const model::JournalStamp& stamp, const nlohmann::json& record) override;
  void EndSession(const model::JournalStamp& stamp, std::string_view reason) override;

 private:
  model::Journal& log_;
  Sink sink_;
  std::optional<protocol::TStatusBlock> lastReply_;
  model::WallTime lastReplyTime_{};
  std::optional<protocol::TSettingsBlock> lastRead_;
  model::WallTime lastReadTime_{};
};

}  // namespace ui
