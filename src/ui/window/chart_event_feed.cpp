/*
 * Passes each journal call on to the log and remembers the latest reply and the latest settings
 * read on the way, so that Event can hand both to the sink. The order of calls matters: an event
 * carries only what was journaled before it.
 */
#include "ui/window/chart_event_feed.h"

namespace ui {

// lastRead_ is not reset, so an event may carry settings read in an earlier session.
void ChartEventFeed::BeginSession(const model::JournalStamp& stamp, const model::SessionInfo& info) {
  lastReply_.reset();  // a reply counts for the events of its own session only
  log_.BeginSession(stamp, info);
}

void ChartEventFeed::Poll(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) {
  // A poll without a block leaves the earlier reply and its time standing.
  if (block != nullptr) {
    lastReply_ = *block;
    lastReplyTime_ = stamp.utc;
  }
  log_.Poll(stamp, block);
}

void ChartEventFeed::Event(const model::JournalStamp& stamp, model::JournalEvent event, const nlohmann::json& detail) {
  log_.Event(stamp, event, detail);
  // Calling an empty std::function would throw; the log already has the event here.
  if (!sink_) return;
  sink_({.time = stamp.utc,
         .kind = event,
         .detail = detail.dump(),
         .sample = lastReply_,
         .sampleTime = lastReplyTime_,
         .settings = lastRead_,
         .settingsTime = lastReadTime_});
}

void ChartEventFeed::Settings(const model::JournalStamp& stamp, model::SettingsDirection direction,
                              const protocol::TSettingsBlock& block, std::string_view outcome) {
  // A written block goes to the log alone and never replaces the last one read.
  if (direction == model::SettingsDirection::Read) {
    lastRead_ = block;
    lastReadTime_ = stamp.utc;
  }
  log_.Settings(stamp, direction, block, outcome);
}

void ChartEventFeed::Calibration(const model::JournalStamp& stamp, const nlohmann::json& record) {
  log_.Calibration(stamp, record);
}

void ChartEventFeed::EndSession(const model::JournalStamp& stamp, std::string_view reason) {
  log_.EndSession(stamp, reason);
}

}  // namespace ui
