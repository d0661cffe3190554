#pragma once
// A main window on a simulated bus, a manual clock and a scripted pump, with
// the errors that escape its handlers collected instead of shown.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/usb.h"
#include "platform/clock.h"
#include "recording_journal.h"
#include "scripted_pump.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/window/main_form.h"

namespace uitest {

struct FormRig {
  FormRig() = default;
  // A window shown before its components are made, as the programs start it.
  explicit FormRig(bool shownBeforeComponents) : shownBeforeComponents(shownBeforeComponents) {}
  // A window on a controller it is told is simulated, as uvra-demo starts it.
  struct Demo {
    bool shownBeforeComponents = false;
  };
  explicit FormRig(Demo demo) : shownBeforeComponents(demo.shownBeforeComponents), simulatedController(true) {}
  // A window whose notifications a run before turned off.
  struct NotificationsTurnedOff {};
  explicit FormRig(NotificationsTurnedOff) : notificationsChosenBefore(false) {}

  bool shownBeforeComponents = false;
  bool simulatedController = false;
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::On};
  sim::ControllerModel controller;
  USB usb{bus};
  ScriptedPump pump{clock};
  std::vector<std::string> reportedErrors;
  std::vector<std::string> shownMessages;  // texts of the calculator's message box
  std::function<void()> whileMessageShown;  // what happens while the box is open
  std::function<void()> whileErrorShown;    // what happens while the error box is open
  std::vector<std::string> questionsAsked;
  bool answerYes = false;                   // the answer to every question
  RecordingJournal journal;                 // what the window logged
  // The desktop notifications the window showed, and its choice of them:
  // as a run before left it, and as it stored it last.
  std::vector<model::AlarmNotice> notices;
  bool notificationsChosenBefore = true;
  std::optional<bool> storedNotificationChoice;
  ui::TMainForm form{{.usb = usb,
                      .clock = clock,
                      .pump = pump,
                      .reportError =
                          [this](std::string_view message) {
                            reportedErrors.emplace_back(message);
                            if (whileErrorShown) whileErrorShown();
                          },
                      .showMessage =
                          [this](std::string_view text) {
                            shownMessages.emplace_back(text);
                            if (whileMessageShown) whileMessageShown();
                          },
                      .askQuestion =
                          [this](std::string_view question) {
                            questionsAsked.emplace_back(question);
                            return answerYes;
                          },
                      .beforeComponents = shownBeforeComponents ? [](QWidget& window) { window.show(); }
                                                                : std::function<void(QWidget&)>(),
                      .journal = journal,
                      .simulatedController = simulatedController,
                      .notifications = {.show = [this](const model::AlarmNotice& notice) { notices.push_back(notice); },
                                        .loadChoice = [this] { return notificationsChosenBefore; },
                                        .storeChoice = [this](bool on) { storedNotificationChoice = on; }}}};

  void AddAdapter(sim::Responder responder) {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = std::move(responder)});
  }
  void AddAdapter() { AddAdapter(sim::MakeResponder(controller)); }

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) form.USBTimerTimer();
  }
};

}  // namespace uitest
