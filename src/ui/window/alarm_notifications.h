#pragma once
// What the window needs to notify the desktop of a warning or a fault that
// begins (model/status/alarm_notices.h decides when and what): the call that
// shows a notification, and the user's choice, on or off, kept between runs.
// The programs hand in the desktop's; tests hand in their own, and without
// any the window notifies nothing and offers no choice.

#include <functional>

#include "model/status/alarm_notices.h"

namespace ui {

struct AlarmNotifications {
  // Shows one notification on the desktop.
  std::function<void(const model::AlarmNotice& notice)> show;
  // The choice as the last run left it; none given: on.
  std::function<bool()> loadChoice;
  // Keeps a changed choice for the next run.
  std::function<void(bool on)> storeChoice;
};

}  // namespace ui
