#pragma once
// Runs an event handler so that an error it does not catch ends only that
// handler: the error is reported and control goes back to the event loop.
// Nothing the handler set up is undone. Qt must never see an exception
// leave a slot, so every handler of the window runs through here.

#include <exception>
#include <utility>

#include "ui/error_box.h"

namespace ui {

template <typename Handler>
void RunGuarded(const ErrorReporter& report, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report("Unknown error");
  }
}

}  // namespace ui
