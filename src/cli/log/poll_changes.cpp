/*
 * Compares each poll with the state kept from the polls before it and returns only the
 * differences, so a long gap or a lasting fault is told once.
 */
#include "cli/log/poll_changes.h"

namespace cli {

std::vector<PollChanges::Change> PollChanges::After(const protocol::TStatusBlock* block, const std::string& failure) {
  using model::JournalEvent;
  std::vector<Change> changes;
  if (!block) {
    if (!inGap_) changes.push_back({JournalEvent::NoReplyBegan, {{"reason", failure}}});
    inGap_ = true;
    return changes;
  }
  // The gap's end is pushed before the flags are compared: a fault that cleared during the gap
  // gives NoReplyEnded, then FaultEnded.
  if (inGap_) changes.push_back({JournalEvent::NoReplyEnded, nlohmann::json::object()});
  inGap_ = false;
  const std::uint8_t flags = block->StateFlags();
  const nlohmann::json detail = {{"state_flags", flags}};
  const bool warning = (flags & protocol::TStatusBlock::kWarningBit) != 0;
  const bool fault = (flags & protocol::TStatusBlock::kFaultBit) != 0;
  if (warning != warning_) changes.push_back({warning ? JournalEvent::WarningBegan : JournalEvent::WarningEnded, detail});
  if (fault != fault_) changes.push_back({fault ? JournalEvent::FaultBegan : JournalEvent::FaultEnded, detail});
  warning_ = warning;
  fault_ = fault;
  return changes;
}

}  // namespace cli
