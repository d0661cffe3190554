// uvra-demo: the same window on a simulated bus, with a simulated controller
// behind the adapter, for anyone without the hardware. Its battery rests,
// still, long enough for a calibration and its check, then charges and rests
// in slow cycles.

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "store/location/log_location.h"
#include "ui/shell/program.h"

int main(int argc, char** argv) {
  platform::SteadyClock clock;
  sim::SimulatedBus bus(clock);
  sim::ControllerModel controller;
  // First still, so that a calibration passes its check; then a battery that
  // charges, balances and rests, so that the chart has something to show.
  controller.StartDemo(1);
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = sim::MakeResponder(controller)});
  return ui::RunProgram(argc, argv, bus, store::LogKind::Demo);
}
