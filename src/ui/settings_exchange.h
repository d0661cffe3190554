#pragma once
// Marks a settings read or write as running: while it runs, the two settings
// buttons are disabled, so no second exchange can start inside one of its
// waits and put its commands between this one's.

#include "ui/main_form.h"

namespace ui {

class SettingsExchange {
 public:
  explicit SettingsExchange(TMainForm& form) : form_(form) { form_.SetSettingsExchangeRunning(true); }
  ~SettingsExchange() { form_.SetSettingsExchangeRunning(false); }
  SettingsExchange(const SettingsExchange&) = delete;
  SettingsExchange& operator=(const SettingsExchange&) = delete;

 private:
  TMainForm& form_;
};

}  // namespace ui
