// ShowStatusBlock: the status display after a successful fetch.

#include <algorithm>

#include "ui/main_form.h"

namespace ui {

void TMainForm::ShowStatusBlock() { std::copy(usb_.InBuffer.begin(), usb_.InBuffer.end(), Reply.begin()); }

}  // namespace ui
