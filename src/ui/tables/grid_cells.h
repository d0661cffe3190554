#pragma once
// The two-column string grids of the window on QTableWidget: a fixed label
// column 0 and a value column 1, with cell texts addressed as (column, row).

#include <string>
#include <string_view>

#include <QString>

class QTableWidget;

namespace ui {

struct StringGridDesign {
  int colCount = 2;
  int rowCount = 0;
  int defaultColWidth = 0;   // the cell's width, its grid line not counted
  int defaultRowHeight = 0;  // likewise
  bool editing = false;      // the value column can be edited in place
  bool rangeSelect = false;  // a range of cells can be selected, else one cell
};

// Every cell exists from here on; column 0 is the fixed column: button-face
// colour, neither selectable nor editable. No headers, no scroll bars, a
// single flat border.
void SetUpStringGrid(QTableWidget& grid, const StringGridDesign& design);

QString CellText(const QTableWidget& grid, int col, int row);
void SetCellText(QTableWidget& grid, int col, int row, const QString& text);

// The same texts as UTF-8.
std::string CellString(const QTableWidget& grid, int col, int row);
void SetCellString(QTableWidget& grid, int col, int row, std::string_view text);

}  // namespace ui
