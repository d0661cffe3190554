#pragma once
// The "BMS Status" cell in the warning colour while the controller reports a
// warning, in the error colour while it reports a fault; its text is the
// status display's own.

#include <cstdint>

class QTableWidgetItem;

namespace ui {

void ColourStateCell(QTableWidgetItem& item, std::uint8_t stateFlags);

}  // namespace ui
