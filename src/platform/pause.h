#pragma once
// PauseFor: the timed wait between the controller's commands.

#include <chrono>

#include "clock.h"

namespace platform {

// Processes the window's pending messages. Implemented by the window toolkit
// in the program and by a scripted fake in tests.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles what is pending now and returns.
  virtual void ProcessPendingMessages() = 0;
  // Handles messages as they come until `deadline` on `clock`, or earlier; never spins.
  virtual void ProcessMessagesUntil(Clock& clock, TimePoint deadline) = 0;
};

enum class PumpForm {
  OnceBeforeWait,  // one pump after reading the start, then the wait only watches the clock
  EveryTurn,       // messages are handled for the whole wait
};

inline constexpr std::chrono::milliseconds ShortPause{200};
inline constexpr std::chrono::milliseconds LongPause{1000};

// Waits until the clock has moved strictly more than `span` past the start.
// Time spent handling messages, nested handlers included, counts toward it.
void PauseFor(Clock& clock, MessagePump& pump, std::chrono::milliseconds span, PumpForm form);

}  // namespace platform
