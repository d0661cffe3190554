// ShowStatusBlock: the status display after a successful fetch.

#include <tuple>
#include <utility>

#include "model/device/exchange.h"
#include "model/status/status_texts.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/status_colours.h"
#include "ui/window/main_form.h"

#include <QTableWidget>

namespace ui {

void TMainForm::ShowStatusBlock() {
  model::TakeStatusReply(usb_, Reply, StatusBlock);
  // The whole block is shown, whatever part of it this reply replaced.
  auto texts = model::StatusTexts(StatusBlock, DecimalSeparator());
  static_assert(std::tuple_size_v<decltype(texts)> == std::tuple_size_v<decltype(shownStatusTexts_)>);
  for (std::size_t row = 0; row < texts.size(); ++row) {
    if (texts[row] == shownStatusTexts_[row]) continue;
    SetCellString(*StateStringGrid, 1, static_cast<int>(row), texts[row]);
    shownStatusTexts_[row] = std::move(texts[row]);
  }
  if (QTableWidgetItem* state = StateStringGrid->item(static_cast<int>(texts.size()) - 1, 1)) {
    ColourStateCell(*state, StatusBlock.StateFlags());
  }
  // A reply of length 0 brings no block: a gap in the history.
  RecordPoll(Reply[protocol::kReplyLengthByte] > 0 ? &StatusBlock : nullptr);
}

}  // namespace ui
