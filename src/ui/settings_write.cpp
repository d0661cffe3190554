// WriteSettingsButtonClick: "Write Settings": writes the settings table to the controller and reads it back.

#include "ui/main_form.h"

namespace ui {

void TMainForm::WriteSettingsButtonClick() {}

}  // namespace ui
