// Button1Click: "Cal Calc": new calibration factors from the measured voltages.

#include "ui/main_form.h"

namespace ui {

void TMainForm::Button1Click() {}

}  // namespace ui
