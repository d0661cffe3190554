/*
 * Derives a settings row's marks from three sources: the note on its present text, the kept result
 * of a calibration check and its unwritten flag. MarkRow joins them and is the one place here that
 * changes an item; the grid's itemChanged signal, the editor's callback and the public calls all
 * lead to it.
 */
#include "ui/tables/settings_feedback.h"

#include <QTableWidget>

#include "model/settings/cell_values.h"
#include "protocol/settings_block.h"
#include "ui/feedback_colours.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_cell_editor.h"
#include "ui/tables/table_rows.h"

namespace ui {
namespace {

using rows::kFirstFactorRow;
using rows::kValueColumn;
constexpr int kSettingsRows = rows::kSettingsRowCount;
constexpr int kMeasuredRows = rows::kMeasuredRowCount;

}  // namespace

std::string CellNote(int row, std::string_view text, char separator) {
  if (row >= 0 && row < kSettingsRows) {
    return model::ReadSettingsCell(static_cast<std::size_t>(row), text, separator).note;
  }
  // Row 13 lies past the 12 settings rows and is read as measured cell 1; a row outside both
  // ranges has no note.
  if (row >= kSettingsRows && row < kSettingsRows + kMeasuredRows) {
    return model::ReadMeasuredCell(static_cast<std::size_t>(row - kSettingsRows), text, separator).note;
  }
  return {};
}

SettingsFeedback::SettingsFeedback(QTableWidget& grid, std::function<char()> separator)
    : QObject(&grid), grid_(grid), separator_(std::move(separator)), unwritten_(kSettingsRows, false) {
  grid_.setItemDelegateForColumn(
      kValueColumn, new SettingsCellEditor(grid_, [this] { return Separator(); }, [this](int row) { ShowUnwritten(row); }));
  // Colours, fonts and tooltips fire itemChanged just as texts do, so without marking_ MarkRow
  // would call itself again and again.
  connect(&grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!marking_ && item->column() == kValueColumn) MarkRow(item->row());
  });
}

void SettingsFeedback::MarkAll() {
  for (int row = 0; row < grid_.rowCount(); ++row) MarkRow(row);
}

void SettingsFeedback::MarkRow(int row) {
  QTableWidgetItem* item = grid_.item(row, kValueColumn);
  if (item == nullptr || stopped_) return;
  marking_ = true;
  const std::string text = CellString(grid_, kValueColumn, row);
  std::string note = CellNote(row, text, Separator());
  bool tinted = !note.empty();
  if (row >= kFirstFactorRow && row < kFirstFactorRow + static_cast<int>(checkMarks_.size())) {
    // Rows 8 to 11 use entries 0 to 3, so row 9 has entry 1.
    CheckMark& check = checkMarks_[static_cast<std::size_t>(row - kFirstFactorRow)];
    // A new text is a new factor: the check said nothing about it.
    if (check.text != text) check = {};
    // A row that passed gets the summary in its tooltip, but no tint from it.
    if (!check.summary.empty()) {
      note += (note.empty() ? "" : "\n") + check.summary;
      tinted = tinted || check.failed;
    }
  }
  if (tinted) {
    item->setBackground(MarkTint(grid_.palette()));
  } else {
    // An empty variant removes the role, and the cell takes the grid's own look again.
    item->setData(Qt::BackgroundRole, QVariant());
  }
  if (note.empty()) {
    item->setData(Qt::ToolTipRole, QVariant());
  } else {
    item->setToolTip(QString::fromStdString(note));
  }
  // unwritten_ has entries for rows 0 to 11 only; a negative row has already returned for want of
  // an item.
  if (row < kSettingsRows) {
    if (unwritten_[static_cast<std::size_t>(row)]) {
      QFont italic = grid_.font();
      italic.setItalic(true);
      item->setFont(italic);
    } else {
      item->setData(Qt::FontRole, QVariant());
    }
  }
  marking_ = false;
}

void SettingsFeedback::ShowUnwritten(int row) {
  if (row < 0 || row >= kSettingsRows) return;
  // After an edit, itemChanged has already marked the row, but before this flag was set; the
  // second marking brings the italics.
  unwritten_[static_cast<std::size_t>(row)] = true;
  MarkRow(row);
}

void SettingsFeedback::ShowRowsAsRead() {
  for (int row = 0; row < kSettingsRows; ++row) {
    unwritten_[static_cast<std::size_t>(row)] = false;
    MarkRow(row);
  }
}

void SettingsFeedback::ShowCalibrationCheck(const std::string& summary, const std::array<bool, 4>& failed) {
  for (std::size_t k = 0; k < checkMarks_.size(); ++k) {
    const int row = kFirstFactorRow + static_cast<int>(k);
    // The factors must be in the cells by now: MarkRow compares the row with the text kept here
    // and drops the result when they differ.
    checkMarks_[k] = {summary, CellString(grid_, kValueColumn, row), failed[k]};
    MarkRow(row);
  }
}

std::vector<int> SettingsFeedback::UnwrittenRows() const {
  std::vector<int> rows;
  for (int row = 0; row < kSettingsRows; ++row) {
    if (unwritten_[static_cast<std::size_t>(row)]) rows.push_back(row);
  }
  return rows;
}

}  // namespace ui
