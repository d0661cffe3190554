#pragma once
// The window's message processing for the timed waits, on Qt's event loop.

#include "platform/pause.h"

namespace ui {

class QtMessagePump final : public platform::MessagePump {
 public:
  // Handles the events pending now, timer ticks and clicks included.
  void ProcessPendingMessages() override;
  // Blocks in an event loop that handles events as they come and ends at the
  // deadline, so a wait costs no CPU between events. Returns no earlier than
  // the deadline on `clock`.
  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override;
};

}  // namespace ui
