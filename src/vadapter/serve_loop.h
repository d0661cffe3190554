#pragma once
// The virtual adapter's one event loop, whichever port serves it: signals
// steer the controller, the port's reports go to it, held answers go out when due.

#include <chrono>
#include <string>

#include "sim/controller_model.h"
#include "vadapter/adapter_port.h"
#include "vadapter/signal_events.h"

namespace vadapter {

// How late an answer comes after SIGRTMIN: longer than uvra waits for one.
inline constexpr std::chrono::milliseconds kLateReplyDelay{400};

// Serves `port` until SIGINT or SIGTERM: true then; false with the reason in
// `error` when it cannot go on. SIGUSR1 silences the controller, SIGUSR2 makes
// it answer again, SIGRTMIN makes its next answer come kLateReplyDelay late.
bool Serve(AdapterPort& port, SignalEvents& signals, sim::ControllerModel& model, std::ostream& log,
           std::string& error);

}  // namespace vadapter
