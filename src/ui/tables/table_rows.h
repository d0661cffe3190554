#pragma once
// The shape of the window's two tables, in one place. Both have the labels in
// column 0 and the values in column 1.
//   "System State" (StateStringGrid): rows 0 to 11, the status texts.
//   "Settings" (SettingsStringGrid):
//     rows 0 to 11   the settings block's values; rows 8 to 11 are the
//                    calibration factors of cells 4 down to 1
//     rows 12 to 15  the voltages measured with a meter for "Cal Calc",
//                    #4 (the whole battery) down to #1 (cell 1)

#include "model/settings/cell_values.h"
#include "model/status/status_texts.h"
#include "protocol/settings_block.h"

namespace ui::rows {

inline constexpr int kLabelColumn = 0;
inline constexpr int kValueColumn = 1;

inline constexpr int kStatusRowCount = static_cast<int>(model::kStatusRowCount);

inline constexpr int kSettingsRowCount = static_cast<int>(protocol::kSettingsRowCount);
inline constexpr int kFirstFactorRow = 8;
inline constexpr int kFactorRowCount = 4;
inline constexpr int kFirstMeasuredRow = kSettingsRowCount;
inline constexpr int kMeasuredRowCount = static_cast<int>(model::kMeasuredRowCount);
inline constexpr int kSettingsTableRowCount = kFirstMeasuredRow + kMeasuredRowCount;

static_assert(kFirstFactorRow + kFactorRowCount == kSettingsRowCount, "the factors are the last settings rows");
static_assert(protocol::kSettingsRows[kFirstFactorRow].offset == protocol::TSettingsBlock::kFudgeFactor4,
              "row 8 is cell 4's factor");

}  // namespace ui::rows
