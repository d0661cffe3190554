// ShowStatusBlock: the status display after a successful fetch.

#include "model/exchange.h"
#include "model/status_texts.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"

namespace ui {

void TMainForm::ShowStatusBlock() {
  model::TakeStatusReply(usb_, Reply, StatusBlock);
  // The whole block is shown, whatever part of it this reply replaced.
  const auto texts = model::StatusTexts(StatusBlock, DecimalSeparator());
  for (std::size_t row = 0; row < texts.size(); ++row) {
    SetCellString(*StateStringGrid, 1, static_cast<int>(row), texts[row]);
  }
}

}  // namespace ui
