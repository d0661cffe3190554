// FormCreate: the labels of both tables and the settings table's first texts.

#include <array>

#include <QTableWidget>

#include "model/settings/settings_texts.h"
#include "model/status/status_texts.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/table_rows.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

// The labels of rows 12 to 15, the calculator's measured voltages; rows 0 to
// 11 carry the labels of the settings rows.
constexpr std::array<const char*, rows::kMeasuredRowCount> kMeasuredLabels = {
    "Measured Voltage #4, V",
    "Measured Voltage #3, V",
    "Measured Voltage #2, V",
    "Measured Voltage #1, V",
};

// Rows 0 to 11 hold the settings, "-" until a settings read fills them.
constexpr int kSettingsRows = rows::kSettingsRowCount;
constexpr const char* kNoValue = "-";

// The default measured voltages of rows 12 to 15, cells 4 to 1: always with a
// full stop, whatever the locale's decimal separator.
constexpr std::array<const char*, rows::kMeasuredRowCount> kDefaultMeasuredVoltages = {"13.2", "9.9", "6.6", "3.3"};

}  // namespace

void TMainForm::FormCreate() {
  for (int row = 0; row < static_cast<int>(model::kStatusLabels.size()); ++row) {
    SetCellString(*StateStringGrid, 0, row, model::kStatusLabels[static_cast<std::size_t>(row)]);
  }
  for (int row = 0; row < static_cast<int>(model::kSettingsRowLabels.size()); ++row) {
    SetCellString(*SettingsStringGrid, 0, row, model::kSettingsRowLabels[static_cast<std::size_t>(row)]);
  }
  for (int i = 0; i < static_cast<int>(kMeasuredLabels.size()); ++i) {
    SetCellString(*SettingsStringGrid, 0, kSettingsRows + i, kMeasuredLabels[static_cast<std::size_t>(i)]);
  }
  for (int row = 0; row < kSettingsRows; ++row) {
    SetCellString(*SettingsStringGrid, 1, row, kNoValue);
  }
  for (int i = 0; i < static_cast<int>(kDefaultMeasuredVoltages.size()); ++i) {
    SetCellString(*SettingsStringGrid, 1, kSettingsRows + i, kDefaultMeasuredVoltages[i]);
  }
}

}  // namespace ui
