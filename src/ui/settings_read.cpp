// ReadSettingsButtonClick: "Read Settings": reads the settings block into the settings table.

#include "ui/main_form.h"

namespace ui {

void TMainForm::ReadSettingsButtonClick() {}

}  // namespace ui
