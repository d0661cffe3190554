/*
 * Puts together and asks the questions that come before a settings write, a factor calculation and
 * a settings read. The grid is only read here. MarkedRowsQuestion and MeasuredVoltagesQuestion
 * return an empty text when there is nothing to ask, and their Confirm functions take that as a
 * yes without running the asker; otherwise the asker's answer decides. ConfirmReplacingEdits
 * builds its text itself from the rows it is given.
 */
#include "ui/tables/settings_questions.h"

#include <QTableWidget>

#include <cctype>
#include <cmath>
#include <limits>

#include "model/calibration/measured_plausibility.h"
#include "model/settings/cell_values.h"
#include "model/settings/settings_rules.h"
#include "model/settings/settings_texts.h"
#include "protocol/settings_block.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"
#include "ui/tables/table_rows.h"

namespace ui {
namespace {

using rows::kFirstMeasuredRow;

std::string Label(const QTableWidget& grid, int row) { return CellString(grid, rows::kLabelColumn, row); }

}  // namespace

std::string MarkedRowsQuestion(const QTableWidget& grid, char separator, const protocol::TSettingsBlock& held,
                               const std::set<int>& alreadyAsked) {
  std::string rows;
  model::SettingsRowTexts texts;
  for (int row = 0; row < rows::kSettingsRowCount; ++row) {
    // The text is taken before the skip below: a row already asked about still belongs to the
    // block whose rules are checked.
    texts[static_cast<std::size_t>(row)] = CellString(grid, 1, row);
    if (alreadyAsked.contains(row)) continue;
    const std::string note = CellNote(row, CellString(grid, 1, row), separator);
    if (!note.empty()) rows += Label(grid, row) + ": " + note + "\n";
  }
  std::string broken;
  // A row too large for its field stops the write before anything is sent: no rule to ask about.
  if (const auto block = model::ParsedSettingsBlock(held, texts, separator)) {
    for (model::BrokenSettingsRule& rule : model::BrokenSettingsRules(*block, separator)) {
      // The cast is needed because toupper is undefined for a negative char, as a byte of a UTF-8
      // text can be.
      rule.text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rule.text[0])));
      broken += rule.text + ".\n";
    }
  }
  // Notes and broken rules are independent: either one alone is enough for a question, and with
  // both the notes come first.
  if (rows.empty() && broken.empty()) return {};
  std::string question;
  if (!rows.empty()) question += "These rows will not be written as they read:\n\n" + rows + "\n";
  if (!broken.empty()) question += "These settings can never be right:\n\n" + broken + "\n";
  return question + "Write the settings anyway?";
}

std::set<int> RowsShowingNoValue(const QTableWidget& grid) {
  std::set<int> rows;
  for (int row = 0; row < rows::kSettingsRowCount; ++row) {
    // Only a text that is exactly "-" counts. The set can go to MarkedRowsQuestion as
    // alreadyAsked, which then leaves out these rows' notes but not the rules they break.
    if (CellString(grid, 1, row) == "-") rows.insert(row);
  }
  return rows;
}

bool ConfirmMarkedRows(const QTableWidget& grid, char separator, const protocol::TSettingsBlock& held,
                       const QuestionAsker& ask, const std::set<int>& alreadyAsked) {
  const std::string question = MarkedRowsQuestion(grid, separator, held, alreadyAsked);
  return question.empty() || ask(question);
}

std::string MeasuredVoltagesQuestion(const QTableWidget& grid, const protocol::TStatusBlock& status, char separator) {
  std::string tinted;
  model::StackVoltages used{};
  for (std::size_t k = 0; k < model::kMeasuredRowCount; ++k) {
    const int row = kFirstMeasuredRow + static_cast<int>(k);
    const model::MeasuredCell cell = model::ReadMeasuredCell(k, CellString(grid, 1, row), separator);
    if (!cell.note.empty()) tinted += Label(grid, row) + ": " + cell.note + "\n";
    // Row 12 is the battery, row 15 cell 1; a value beyond a double counts as infinite.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The stacks run against the rows: with four of them, row 12 (k = 0) fills used[3] and row 15
    // (k = 3) fills used[0]. The range is tested before the cast, since converting a value that a
    // double cannot hold is undefined. A NaN would fail both comparisons and end as minus
    // infinity.
    used[model::kStackCount - 1 - k] = std::fabs(cell.value) <= std::numeric_limits<double>::max()
                                           ? static_cast<double>(cell.value)
                                           : (cell.value > 0 ? kInfinity : -kInfinity);
  }
  // Listed in the table's order, from #4 (the battery) down to #1.
  const std::vector<model::ImplausibleValue> far =
      model::ImplausibleMeasurements(used, model::StackReadings(status), model::kDefaultMaxDeviationPercent);
  std::string implausible;
  for (auto value = far.rbegin(); value != far.rend(); ++value) {
    // Undoes the index used above: stack 3 is row 12 again, and stack 0 is row 15.
    const int row = kFirstMeasuredRow + static_cast<int>(model::kStackCount - 1 - value->stack);
    implausible += Label(grid, row) + ": " + model::DescribeImplausible(*value, separator) + "\n";
  }
  // A row can stand in both lists, because a tinted cell's value is compared with the readings all
  // the same.
  if (tinted.empty() && implausible.empty()) return {};
  std::string question;
  if (!tinted.empty()) question += "These rows will not be used as they read:\n\n" + tinted + "\n";
  if (!implausible.empty()) {
    // The 10 % is written out here, while the comparison uses kDefaultMaxDeviationPercent; the two
    // have to be changed together.
    question += "These measured voltages lie more than 10 % from the controller's readings:\n\n" + implausible + "\n";
  }
  return question + "Calculate the factors anyway?";
}

bool ConfirmMeasuredVoltages(const QTableWidget& grid, const protocol::TStatusBlock& status, char separator,
                             const QuestionAsker& ask) {
  const std::string question = MeasuredVoltagesQuestion(grid, status, separator);
  return question.empty() || ask(question);
}

bool ConfirmReplacingEdits(const QTableWidget& grid, const std::vector<int>& unwritten, const QuestionAsker& ask) {
  if (unwritten.empty()) return true;
  std::string rows;
  // Shows the present cell texts, which are what the read would replace, in the order of
  // `unwritten`.
  for (const int row : unwritten) rows += Label(grid, row) + ": " + CellString(grid, 1, row) + "\n";
  return ask("These rows hold values that were not written to the controller:\n\n" + rows +
             "\nReading the settings replaces them with what the controller holds. Read anyway?");
}

}  // namespace ui
