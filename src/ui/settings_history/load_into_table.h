#pragma once
// A logged settings block put into rows 0 to 11 of the settings table as
// edits: each row that changes is marked as not written, tinted where its
// text will not be written as it reads, and waits for "Write Settings".
// Nothing is sent to the controller here.

#include <string>
#include <vector>

#include "protocol/settings_block.h"
#include "ui/question_box.h"

namespace ui {

class TMainForm;

struct LoadResult {
  bool loaded = false;
  std::vector<int> changedRows;
  std::string text;  // one line for the dialog
};

// Asks before it replaces rows that hold edits not written yet; loads
// nothing while a settings read or write runs. `name` names the block in
// the texts ("block #12").
LoadResult LoadIntoTable(TMainForm& form, const protocol::TSettingsBlock& block, const std::string& name,
                         const QuestionAsker& ask);

}  // namespace ui
