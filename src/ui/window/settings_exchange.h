#pragma once
// Marks a settings read or write as running: while it runs, the two settings
// buttons and "Cal Calc" are disabled and the settings table takes no edits,
// so no second exchange can start inside one of its waits and put its
// commands between this one's, and nothing typed or calculated meanwhile is
// replaced by its read.

#include "ui/window/main_form.h"

namespace ui {

class SettingsExchange {
 public:
  // `kind` names it where the window says what it waits for: "read" or "write".
  SettingsExchange(TMainForm& form, const char* kind) : form_(form) { form_.SetSettingsExchangeRunning(kind); }
  ~SettingsExchange() { form_.SetSettingsExchangeRunning({}); }
  SettingsExchange(const SettingsExchange&) = delete;
  SettingsExchange& operator=(const SettingsExchange&) = delete;

 private:
  TMainForm& form_;
};

}  // namespace ui
