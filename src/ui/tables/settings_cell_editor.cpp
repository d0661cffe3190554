/*
 * Edits a settings cell in place. While the text changes, the line edit is marked with the note
 * that CellNote gives for it; on commit the model is written first, and edited_ runs only if the
 * cell's text differs from before. Tab and Shift+Tab are caught ahead of the base delegate and
 * passed on to the table.
 */
#include "ui/tables/settings_cell_editor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "ui/feedback_colours.h"
#include "ui/tables/settings_feedback.h"

namespace ui {
namespace {

void MarkEditor(QLineEdit& editor, const QPalette& tablePalette, int row, char separator) {
  const std::string note = CellNote(row, editor.text().toStdString(), separator);
  // Starting from the table's palette each time takes the tint away again once the note is empty.
  QPalette palette = tablePalette;
  if (!note.empty()) palette.setColor(QPalette::Base, MarkTint(tablePalette));
  editor.setPalette(palette);
  editor.setToolTip(QString::fromStdString(note));
}

}  // namespace

SettingsCellEditor::SettingsCellEditor(QTableWidget& grid, std::function<char()> separator,
                                       std::function<void(int row)> edited)
    : QStyledItemDelegate(&grid), grid_(grid), separator_(std::move(separator)), edited_(std::move(edited)) {}

QWidget* SettingsCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    const int row = index.row();
    // Filling the editor with the cell's text fires textChanged too, so a cell with a note opens
    // already marked.
    connect(line, &QLineEdit::textChanged, line,
            [this, line, row] { MarkEditor(*line, grid_.palette(), row, separator_()); });
  }
  return editor;
}

void SettingsCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // Read before the base class writes the model, since the index gives the new text afterwards.
  // Typing 1.5 over 1.5 is thus no edit.
  const QString before = index.data(Qt::EditRole).toString();
  QStyledItemDelegate::setModelData(editor, model, index);
  if (index.data(Qt::EditRole).toString() != before) edited_(index.row());
}

bool SettingsCellEditor::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Keep the text, close the editor, and hand the key to the table,
      // which moves the focus on to the next control (or back).
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
      QCoreApplication::sendEvent(&grid_, &again);
      // The base delegate would answer the key by opening the editor of a neighbouring cell.
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace ui
