/*
 * Builds the questions put to the user before settings are written or read, from the texts in the
 * grid's column 1. Both Confirm functions return true without asking when no row is concerned, and
 * otherwise return the asker's answer. RowsShowingNoValue gives a row set of the form that the
 * other functions take as alreadyAsked.
 */
#include "ui/settings_questions.h"

#include <QTableWidget>

#include "protocol/settings_block.h"
#include "ui/grid_cells.h"
#include "ui/settings_feedback.h"

namespace ui {
namespace {

std::string Label(const QTableWidget& grid, int row) { return CellString(grid, 0, row); }

}  // namespace

std::string MarkedRowsQuestion(const QTableWidget& grid, char separator, const std::set<int>& alreadyAsked) {
  std::string rows;
  for (int row = 0; row < static_cast<int>(protocol::kSettingsRowCount); ++row) {
    if (alreadyAsked.contains(row)) continue;
    const std::string note = CellNote(row, CellString(grid, 1, row), separator);
    if (!note.empty()) rows += Label(grid, row) + ": " + note + "\n";
  }
  // An empty string means no row has a note, which ConfirmMarkedRows takes as consent.
  if (rows.empty()) return {};
  return "These rows will not be written as they read:\n\n" + rows + "\nWrite the settings anyway?";
}

std::set<int> RowsShowingNoValue(const QTableWidget& grid) {
  std::set<int> rows;
  for (int row = 0; row < static_cast<int>(protocol::kSettingsRowCount); ++row) {
    // ReadSettings puts "-" in each row before it fetches, so a read that fetches nothing leaves
    // them all in this set.
    if (CellString(grid, 1, row) == "-") rows.insert(row);
  }
  return rows;
}

bool ConfirmMarkedRows(const QTableWidget& grid, char separator, const QuestionAsker& ask,
                       const std::set<int>& alreadyAsked) {
  const std::string question = MarkedRowsQuestion(grid, separator, alreadyAsked);
  return question.empty() || ask(question);
}

bool ConfirmReplacingEdits(const QTableWidget& grid, const std::vector<int>& unwritten, const QuestionAsker& ask) {
  if (unwritten.empty()) return true;
  std::string rows;
  for (const int row : unwritten) rows += Label(grid, row) + ": " + CellString(grid, 1, row) + "\n";
  return ask("These rows hold values that were not written to the controller:\n\n" + rows +
             "\nReading the settings replaces them with what the controller holds. Read anyway?");
}

}  // namespace ui
