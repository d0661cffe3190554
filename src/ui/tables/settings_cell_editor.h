#pragma once
// The in-place editor of the settings table's value column. It tints itself
// and tells in its tooltip, as the technician types, when the text will not
// be used as typed; it reports each edit that changes a cell's text; and Tab
// and Shift+Tab take the focus out of the table, as they do from the table.

#include <functional>

#include <QStyledItemDelegate>

class QTableWidget;

namespace ui {

class SettingsCellEditor : public QStyledItemDelegate {
 public:
  SettingsCellEditor(QTableWidget& grid, std::function<char()> separator, std::function<void(int row)> edited);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  QTableWidget& grid_;
  std::function<char()> separator_;
  std::function<void(int row)> edited_;
};

}  // namespace ui
