/*
 * Maps events and settings directions to fixed words, and event words back to events by searching
 * the forward switch, so both ways share one table.
 */
#include "model/journal/journal.h"

namespace model {

std::string_view JournalEventName(JournalEvent event) {
  switch (event) {
    case JournalEvent::ProgramStarted: return "program_started";
    case JournalEvent::ProgramStopped: return "program_stopped";
    case JournalEvent::AdapterFound: return "adapter_found";
    case JournalEvent::AdapterLost: return "adapter_lost";
    case JournalEvent::AdapterInUse: return "adapter_in_use";
    case JournalEvent::NoReplyBegan: return "no_reply_began";
    case JournalEvent::NoReplyEnded: return "no_reply_ended";
    case JournalEvent::WarningBegan: return "warning_began";
    case JournalEvent::WarningEnded: return "warning_ended";
    case JournalEvent::FaultBegan: return "fault_began";
    case JournalEvent::FaultEnded: return "fault_ended";
    case JournalEvent::SettingsRead: return "settings_read";
    case JournalEvent::SettingsWritten: return "settings_written";
    case JournalEvent::Calibrated: return "calibrated";
    case JournalEvent::ClockStepped: return "clock_stepped";
  }
  // Only a value outside the enum gets here, as every enumerator returns above.
  return "unknown";
}

std::optional<JournalEvent> JournalEventNamed(std::string_view name) {
  // Counts on the enumerators running from 0 without holes, ClockStepped last: kJournalEventCount
  // derives from it, so a kind added after it would never be found.
  for (int k = 0; k < kJournalEventCount; ++k) {
    const auto event = static_cast<JournalEvent>(k);
    if (JournalEventName(event) == name) return event;
  }
  // The fallback word "unknown" ends here too, since no event carries it.
  return std::nullopt;
}

std::string_view SettingsDirectionName(SettingsDirection direction) {
  return direction == SettingsDirection::Read ? "read" : "written";
}

}  // namespace model
