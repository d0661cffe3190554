#include "pause.h"

namespace platform {

void PauseFor(Clock& clock, MessagePump& pump, std::chrono::milliseconds span, PumpForm form) {
  const TimePoint start = clock.Now();
  // The first instant at which the elapsed time exceeds the span.
  const TimePoint deadline = start + span + Duration{1};
  if (form == PumpForm::OnceBeforeWait) {
    pump.ProcessPendingMessages();
  }
  while (clock.Now() - start <= span) {
    if (form == PumpForm::EveryTurn) {
      pump.ProcessMessagesUntil(clock, deadline);
    } else {
      clock.SleepUntil(deadline);
    }
  }
}

}  // namespace platform
