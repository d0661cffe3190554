#pragma once
// The questions that guard the settings table: before a write that sends
// rows whose text will not be written as typed or settings that can never be
// right, and before a read that would replace edits that were not written.

#include <set>
#include <string>
#include <vector>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "ui/question_box.h"

class QTableWidget;

namespace ui {

// The question before a write: rows 0 to 11 that will not be written as
// typed, leaving out `alreadyAsked` (rows that an earlier question of the
// same write covered), and the settings rules that the block would break as
// the controller would hold it, the table's rows parsed over `held` (the
// window's block, whose other bytes go out as they are); empty when there is
// nothing to ask.
std::string MarkedRowsQuestion(const QTableWidget& grid, char separator, const protocol::TSettingsBlock& held,
                               const std::set<int>& alreadyAsked = {});

// Rows 0 to 11 that still show "-", the text they have until a read fills
// them: a question about writing the defaults covers these.
std::set<int> RowsShowingNoValue(const QTableWidget& grid);

// Asks it if there is something to ask. True: the write may go on.
bool ConfirmMarkedRows(const QTableWidget& grid, char separator, const protocol::TSettingsBlock& held,
                       const QuestionAsker& ask, const std::set<int>& alreadyAsked = {});

// The question before "Cal Calc" uses measured voltages (rows 12 to 15) that
// are tinted, or that lie more than 10 % from the controller's readings in
// `status`; empty when there is nothing to ask.
std::string MeasuredVoltagesQuestion(const QTableWidget& grid, const protocol::TStatusBlock& status, char separator);

// Asks it if there is something to ask. True: the calculation may go on.
bool ConfirmMeasuredVoltages(const QTableWidget& grid, const protocol::TStatusBlock& status, char separator,
                             const QuestionAsker& ask);

// Asks before `unwritten` rows are replaced by a read. True: the read may go on.
bool ConfirmReplacingEdits(const QTableWidget& grid, const std::vector<int>& unwritten, const QuestionAsker& ask);

}  // namespace ui
