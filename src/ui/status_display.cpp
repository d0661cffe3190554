// ShowStatusBlock: the status display after a successful fetch.

#include "protocol/reply.h"
#include "ui/grid_cells.h"
#include "ui/main_form.h"
#include "ui/status_texts.h"

namespace ui {

void TMainForm::ShowStatusBlock() {
  Reply = usb_.InBuffer;
  protocol::UnpackReply(Reply, StatusBlock.bytes);
  // The whole block is shown, whatever part of it this reply replaced.
  const auto texts = StatusTexts(StatusBlock, DecimalSeparator());
  for (std::size_t row = 0; row < texts.size(); ++row) {
    SetCellString(*StateStringGrid, 1, static_cast<int>(row), texts[row]);
  }
}

}  // namespace ui
