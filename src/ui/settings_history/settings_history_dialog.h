#pragma once
// The settings history: every settings block of the bench log, newest first,
// with its time, direction, outcome, session and adapter. One block selected
// is compared with what the settings table shows now, two with each other,
// row by row with the differing rows marked; "Load into the table" puts one
// block's rows into the settings table as edits. Nothing here sends to the
// controller: only "Write Settings" does.
//
// A plain window beside the main one, not modal. The log is read again each
// time the dialog is shown or comes to the front, so the blocks of this run
// appear; the comparison with the table follows the table as it changes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "model/settings/settings_compare.h"
#include "ui/question_box.h"
#include "ui/settings_history/settings_log_listing.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {

class TMainForm;

struct SettingsHistoryServices {
  std::optional<std::filesystem::path> logFile;  // none: logging is off
  QuestionAsker askQuestion = AskQuestion;       // before loading over edits not written
};

class SettingsHistoryDialog : public QDialog {
 public:
  SettingsHistoryDialog(TMainForm& form, SettingsHistoryServices services);

  // Reads the log again, keeping the blocks selected that are still there.
  void Refresh();
  // Selects the listed blocks at these positions (0 the newest) and compares them.
  void SelectBlocks(const std::vector<int>& positions);
  void LoadSelectedIntoTable();

  // The one line over the list: what was read, or why nothing was.
  QLabel* StatusLine = nullptr;
  QTableWidget* BlockList = nullptr;   // Time, Direction, Outcome, Session, Adapter
  QLabel* CompareTitle = nullptr;      // what the comparison shows
  QTableWidget* Comparison = nullptr;  // Setting and the two sides; differing rows in bold, tinted
  QLabel* OtherBytes = nullptr;        // bytes no row shows that differ, hidden when none
  QPushButton* LoadButton = nullptr;
  QPushButton* RefreshButton = nullptr;

  const std::vector<LoggedSettingsBlock>& Blocks() const { return listing_.blocks; }
  // The rows the comparison marks as differing.
  std::vector<int> DifferingRows() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void FillList();
  std::vector<int> SelectedPositions() const;
  void Compare();
  void ShowComparison(const model::SettingsComparison& comparison, const QString& first, const QString& second);
  void ClearComparison(const QString& title);

  TMainForm& form_;
  SettingsHistoryServices services_;
  SettingsLogListing listing_;
  bool filling_ = false;
};

}  // namespace ui
