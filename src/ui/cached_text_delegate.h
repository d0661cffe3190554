#pragma once
// The cell painter for a live table whose short texts change on every poll:
// each cell keeps its text laid out, so that painting it again, or painting it
// after a change, lays the text out once instead of at every step of the
// style's drawing. Draws what QStyledItemDelegate draws, pixel for pixel.

#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ui {

class CachedTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // One cell's text as last painted, laid out in its font and width.
  struct CellText {
    QString text;
    QFont font;
    int lineWidth = 0;
    std::unique_ptr<QTextLayout> layout;
  };
  const QTextLayout& LayoutFor(const QModelIndex& index, const QString& text, const QFont& font, int lineWidth) const;

  // One entry per cell painted: bounded by the table's size.
  mutable std::unordered_map<std::uint64_t, CellText> cells_;
};

}  // namespace ui
