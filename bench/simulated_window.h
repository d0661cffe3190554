#pragma once
// The window as uvra-demo runs it, on the simulated controller and a manual
// clock, ticked by a benchmark instead of its timer; a handler error ends the
// benchmark, since its figures would mean nothing.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "link/usb.h"
#include "model/journal/journal.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/window/main_form.h"
#include "ui/window/window_journal.h"

namespace bench {

struct SimulatedWindow {
  explicit SimulatedWindow(model::Journal& journal = ui::NoLog())
      : form{{.usb = usb,
              .clock = clock,
              .pump = pump,
              .reportError =
                  [](std::string_view message) {
                    std::fprintf(stderr, "error in a handler: %.*s\n", static_cast<int>(message.size()),
                                 message.data());
                    std::abort();
                  },
              .journal = journal}} {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
    form.SetUSBTimerEnabled(false);  // the benchmark ticks
  }

  void Poll() {
    form.USBTimerTimer();
    clock.Advance(ui::TMainForm::kPollInterval);
  }

  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::ControllerModel controller;
  USB usb{bus};
  ui::QtMessagePump pump;
  ui::TMainForm form;
};

}  // namespace bench
