#pragma once
// Serves the kernel's events for one virtual adapter: every output report goes
// to the controller model, and the model's answer goes back as one input report.

#include <linux/uhid.h>

#include <ostream>

#include "sim/controller_model.h"
#include "vadapter/uhid_device.h"

namespace vadapter {

class VirtualAdapter {
 public:
  // `device`, `model` and `log` outlive the adapter.
  VirtualAdapter(UhidDevice& device, sim::ControllerModel& model, std::ostream& log)
      : device_(device), model_(model), log_(log) {}

  // Handles one event; false when the device cannot be served any longer
  // (the reason is then in the device's LastError).
  bool Handle(const uhid_event& event);

 private:
  bool Answer(const uhid_output_req& output);

  UhidDevice& device_;
  sim::ControllerModel& model_;
  std::ostream& log_;
};

}  // namespace vadapter
