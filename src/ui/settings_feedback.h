#pragma once
// What the settings table shows beyond its texts, without ever changing one:
// - a tinted cell with a tooltip wherever a text will not be used as typed
//   (rows 0 to 11 by a write, rows 12 to 15 by "Cal Calc"), kept up to date
//   as the texts and the locale's decimal separator change;
// - rows 0 to 11 in italics while they hold edits or "Cal Calc" factors that
//   the controller does not have yet, until a settings read replaces them.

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

 private:
  void MarkRow(int row);

  QTableWidget& grid_;
  std::function<char()> separator_;
  std::vector<bool> unwritten_;
  bool marking_ = false;  // the marks themselves change the items
};

}  // namespace ui
