#pragma once
// Serves the kernel's events for one virtual adapter: every output report goes
// to the controller model, and the model's answer goes back as one input report.

#include <linux/uhid.h>

#include <chrono>
#include <deque>
#include <optional>
#include <ostream>

#include "sim/controller_model.h"
#include "vadapter/uhid_device.h"

namespace vadapter {

class VirtualAdapter {
 public:
  // `device`, `model` and `log` outlive the adapter.
  VirtualAdapter(UhidDevice& device, sim::ControllerModel& model, std::ostream& log)
      : device_(device), model_(model), log_(log) {}

  using Clock = std::chrono::steady_clock;

  // Handles one event; false when the device cannot be served any longer
  // (the reason is then in the device's LastError).
  bool Handle(const uhid_event& event);

  // The controller's next answer goes out `delay` after its command, as a
  // slow controller's would; the answers after it wait their turn behind it.
  void DelayNextReply(std::chrono::milliseconds delay) { nextDelay_ = delay; }
  // When the first held answer is due, if one is held.
  std::optional<Clock::time_point> NextDue() const;
  // Sends every held answer that is due by `now`; false as Handle.
  bool SendDue(Clock::time_point now);

 private:
  bool Answer(const uhid_output_req& output);

  struct HeldReply {
    sim::Payload payload;
    Clock::time_point due;
  };

  UhidDevice& device_;
  sim::ControllerModel& model_;
  std::ostream& log_;
  std::optional<std::chrono::milliseconds> nextDelay_;
  std::deque<HeldReply> held_;
};

}  // namespace vadapter
