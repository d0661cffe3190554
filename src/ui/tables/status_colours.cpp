/*
 * Colours a state cell's text by its flags. The fault bit is tested first, so a cell with both
 * bits set shows the error colour; an item not in a table uses a default palette.
 */
#include "ui/tables/status_colours.h"

#include <QTableWidget>

#include "protocol/status_block.h"
#include "ui/feedback_colours.h"

namespace ui {

void ColourStateCell(QTableWidgetItem& item, std::uint8_t stateFlags) {
  const QTableWidget* grid = item.tableWidget();
  const QPalette palette = grid != nullptr ? grid->palette() : QPalette();
  if (stateFlags & protocol::TStatusBlock::kFaultBit) {
    item.setForeground(ErrorColour(palette));
  } else if (stateFlags & protocol::TStatusBlock::kWarningBit) {
    item.setForeground(WarningColour(palette));
  } else {
    item.setData(Qt::ForegroundRole, QVariant());  // the table's own text colour
  }
}

}  // namespace ui
