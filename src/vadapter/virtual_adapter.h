#pragma once
// The controller behind a virtual adapter, whichever port serves it: every
// output report goes to the controller model, and the model's answer goes back
// as one input report.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <span>

#include "sim/controller_model.h"
#include "vadapter/adapter_port.h"

namespace vadapter {

class VirtualAdapter {
 public:
  // `port`, `model` and `log` outlive the adapter.
  VirtualAdapter(AdapterPort& port, sim::ControllerModel& model, std::ostream& log)
      : port_(port), model_(model), log_(log) {}

  using Clock = std::chrono::steady_clock;

  // Answers one output report as the host wrote it; false when the port
  // cannot be served any longer (the reason is then in the port's LastError).
  bool Answer(std::span<const std::uint8_t> report);

  // The controller's next answer goes out `delay` after its command, as a
  // slow controller's would; the answers after it wait their turn behind it.
  void DelayNextReply(std::chrono::milliseconds delay) { nextDelay_ = delay; }
  // When the first held answer is due, if one is held.
  std::optional<Clock::time_point> NextDue() const;
  // Sends every held answer that is due by `now`; false as Answer.
  bool SendDue(Clock::time_point now);

  std::ostream& Log() { return log_; }

 private:
  struct HeldReply {
    sim::Payload payload;
    Clock::time_point due;
  };

  AdapterPort& port_;
  sim::ControllerModel& model_;
  std::ostream& log_;
  std::optional<std::chrono::milliseconds> nextDelay_;
  std::deque<HeldReply> held_;
};

}  // namespace vadapter
