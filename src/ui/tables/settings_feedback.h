#pragma once
// What the settings table shows beyond its texts, without ever changing one:
// - a tinted cell with a tooltip wherever a text will not be used as typed
//   (rows 0 to 11 by a write, rows 12 to 15 by "Cal Calc"), kept up to date
//   as the texts and the locale's decimal separator change;
// - rows 0 to 11 in italics while they hold edits or "Cal Calc" factors that
//   the controller does not have yet, until a settings read replaces them;
// - on rows 8 to 11, the result of the check after a calibration: a tooltip
//   with each quantity's error, the rows that failed tinted, until the
//   row's text changes.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

class QTableWidget;

namespace ui {

// The note for a cell's text, empty when the text is used as typed.
std::string CellNote(int row, std::string_view text, char separator);

class SettingsFeedback : public QObject {
 public:
  SettingsFeedback(QTableWidget& grid, std::function<char()> separator);

  // Marks every cell again, as after a change of the decimal separator.
  void MarkAll();

  // Row `row` holds a text that has not been written; rows 12 to 15 are
  // never written and stay as they are.
  void ShowUnwritten(int row);
  // Rows 0 to 11 as a settings read filled them: all written.
  void ShowRowsAsRead();
  std::vector<int> UnwrittenRows() const;

  // The check's one-line summary on rows 8 to 11, `failed` for rows 8 to 11
  // (cell 4's factor, for the battery, to cell 1's).
  void ShowCalibrationCheck(const std::string& summary, const std::array<bool, 4>& failed);

  // From here on nothing is marked: the window that supplies the separator
  // is going, while an editor still open may commit its text.
  void Stop() { stopped_ = true; }

 private:
  void MarkRow(int row);
  char Separator() const { return stopped_ ? '.' : separator_(); }

  QTableWidget& grid_;
  std::function<char()> separator_;
  std::vector<bool> unwritten_;
  struct CheckMark {
    std::string summary;  // empty: none
    std::string text;     // the row's text it belongs to
    bool failed = false;
  };
  std::array<CheckMark, 4> checkMarks_;  // rows 8 to 11
  bool marking_ = false;  // the marks themselves change the items
  bool stopped_ = false;
};

}  // namespace ui
