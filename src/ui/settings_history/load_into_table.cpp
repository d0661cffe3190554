/*
 * Turns a settings block into cell texts and puts those that differ into the table's value column.
 * It first collects the differing rows, then asks about those whose edits would be lost, and
 * changes cells after that, so a refusal leaves the table untouched. The result carries the
 * changed rows and a sentence for the user.
 */
#include "ui/settings_history/load_into_table.h"

#include <algorithm>

#include <QTableWidget>

#include "model/settings/settings_texts.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/tables/table_rows.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

using rows::kLabelColumn;
using rows::kValueColumn;

}  // namespace

LoadResult LoadIntoTable(TMainForm& form, const protocol::TSettingsBlock& block, const std::string& name,
                         const QuestionAsker& ask) {
  // The table takes no edits while an exchange runs: its read-back would replace them.
  if (form.SettingsExchangeRunning()) {
    return {false, {}, "A settings read or write is running: nothing loaded."};
  }
  QTableWidget& grid = *form.SettingsStringGrid;
  const model::SettingsRowTexts texts = model::SettingsTexts(block, form.DecimalSeparator());
  std::vector<int> changing;
  for (int row = 0; row < rows::kSettingsRowCount; ++row) {
    // Texts are compared, not numbers: a cell reading "1.0" differs from a block text "1.00".
    if (CellString(grid, kValueColumn, row) != texts[static_cast<std::size_t>(row)]) changing.push_back(row);
  }
  // Nothing to change still counts as loaded, and rows marked as unwritten keep their marks.
  if (changing.empty()) return {true, {}, "The settings table shows " + name + " already."};

  const std::vector<int> unwritten = form.Feedback().UnwrittenRows();
  std::string replaced;
  for (const int row : changing) {
    // The question names rows found in both lists: with changing {2, 5} and unwritten {5, 7} it
    // names row 5 alone.
    if (std::find(unwritten.begin(), unwritten.end(), row) == unwritten.end()) continue;
    replaced += CellString(grid, kLabelColumn, row) + ": " + CellString(grid, kValueColumn, row) + "\n";
  }
  if (!replaced.empty() &&
      !ask("These rows hold values that were not written to the controller:\n\n" + replaced + "\nLoading " + name +
           " replaces them. Load anyway?")) {
    return {false, {}, "Nothing loaded: the table keeps its edits."};
  }

  for (const int row : changing) {
    SetCellString(grid, kValueColumn, row, texts[static_cast<std::size_t>(row)]);
    form.Feedback().ShowUnwritten(row);
  }
  const std::string count = std::to_string(changing.size()) + (changing.size() == 1 ? " row" : " rows");
  return {true, changing,
          "Loaded " + name + " into the settings table: " + count +
                                   " changed, not written until \"Write Settings\"."};
}

}  // namespace ui
