#include "ui/tables/grid_cells.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ui {
namespace {

// Qt draws a cell's grid line inside the cell's section, while the design's
// sizes leave it out; one more pixel per section keeps the design's layout.
constexpr int kGridLineWidth = 1;

// Fixed cells are not enabled, so that neither a click nor a key can make
// them current: Qt's item views pass over cells that are not enabled.
constexpr Qt::ItemFlags kFixedCellFlags = Qt::NoItemFlags;

void FixSections(QHeaderView& header, int size) {
  header.hide();
  header.setMinimumSectionSize(0);
  header.setSectionResizeMode(QHeaderView::Fixed);
  header.setDefaultSectionSize(size + kGridLineWidth);
}

bool InGrid(const QTableWidget& grid, int col, int row) {
  return col >= 0 && row >= 0 && col < grid.columnCount() && row < grid.rowCount();
}

}  // namespace

void SetUpStringGrid(QTableWidget& grid, const StringGridDesign& design) {
  grid.setColumnCount(design.colCount);
  grid.setRowCount(design.rowCount);
  FixSections(*grid.horizontalHeader(), design.defaultColWidth);
  FixSections(*grid.verticalHeader(), design.defaultRowHeight);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setFrameShape(QFrame::Box);
  grid.setFrameShadow(QFrame::Plain);
  grid.setLineWidth(1);
  grid.setShowGrid(true);
  grid.setGridStyle(Qt::SolidLine);
  grid.setWordWrap(false);
  grid.setTextElideMode(Qt::ElideNone);  // a text too long for its cell is cut at the cell's edge
  grid.setCornerButtonEnabled(false);
  grid.setSelectionBehavior(QAbstractItemView::SelectItems);
  grid.setSelectionMode(design.rangeSelect ? QAbstractItemView::ContiguousSelection
                                           : QAbstractItemView::SingleSelection);
  grid.setEditTriggers(design.editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);

  // Tab and Shift+Tab move the focus on to the next control, never from cell to cell.
  grid.setTabKeyNavigation(false);

  const QBrush buttonFace = grid.palette().brush(QPalette::Button);
  // A label is drawn in the text colour, not greyed like other cells that are not enabled.
  const QBrush labelText = grid.palette().brush(QPalette::Active, QPalette::Text);
  Qt::ItemFlags valueFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (design.editing) valueFlags |= Qt::ItemIsEditable;
  for (int row = 0; row < design.rowCount; ++row) {
    for (int col = 0; col < design.colCount; ++col) {
      auto* item = new QTableWidgetItem;
      if (col == 0) {
        item->setFlags(kFixedCellFlags);
        item->setBackground(buttonFace);
        item->setForeground(labelText);
      } else {
        item->setFlags(valueFlags);
      }
      grid.setItem(row, col, item);
    }
  }
  // The current cell starts at the first value cell, as keyboard input expects.
  if (design.colCount > 1 && design.rowCount > 0) grid.setCurrentCell(0, 1);
}

QString CellText(const QTableWidget& grid, int col, int row) {
  const QTableWidgetItem* item = grid.item(row, col);
  return item != nullptr ? item->text() : QString();
}

void SetCellText(QTableWidget& grid, int col, int row, const QString& text) {
  if (!InGrid(grid, col, row)) return;  // no such cell: nothing to show it in
  QTableWidgetItem* item = grid.item(row, col);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    grid.setItem(row, col, item);  // the grid owns it
  }
  item->setText(text);
}

std::string CellString(const QTableWidget& grid, int col, int row) { return CellText(grid, col, row).toStdString(); }

void SetCellString(QTableWidget& grid, int col, int row, std::string_view text) {
  SetCellText(grid, col, row, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace ui
