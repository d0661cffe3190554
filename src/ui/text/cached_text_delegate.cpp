#include "ui/text/cached_text_delegate.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "ui/text/one_line_layout.h"

namespace ui {
namespace {

// Only what the cache draws exactly like the style: one line of left-aligned,
// left-to-right text, no icon or check box, selection over the whole cell,
// not being edited, and not the focused cell (the style draws its focus frame
// over the text, which a text drawn afterwards would cover).
bool Cacheable(const QStyleOptionViewItem& option) {
  constexpr auto kOthers = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                           QStyleOptionViewItem::HasDecoration;
  return (option.features & QStyleOptionViewItem::HasDisplay) && !(option.features & kOthers) &&
         option.direction == Qt::LeftToRight &&
         (option.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
         !option.text.isEmpty() && option.showDecorationSelected &&
         !(option.state & (QStyle::State_Editing | QStyle::State_HasFocus)) &&
         option.textElideMode == Qt::ElideNone && !option.text.contains(QChar::LineSeparator) &&
         !option.text.contains(QLatin1Char('\n'));
}

// The style's margin between the cell's edge and its text.
int TextMargin(const QStyle& style, const QWidget* widget) {
  return style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

}  // namespace

const QTextLayout& CachedTextDelegate::LayoutFor(const QString& text, const QFont& font, int lineWidth) const {
  if (lineWidth != lineWidth_ || font != font_) {
    kept_.clear();
    font_ = font;
    lineWidth_ = lineWidth;
  }
  ++uses_;
  if (const auto found = kept_.find(text); found != kept_.end()) {
    found->lastUse = uses_;
    return *found->layout;
  }
  if (kept_.size() >= kKeptTexts) {
    // Makes room by dropping the text that was drawn longest ago.
    auto oldest = kept_.begin();
    for (auto entry = kept_.begin(); entry != kept_.end(); ++entry) {
      if (entry->lastUse < oldest->lastUse) oldest = entry;
    }
    kept_.erase(oldest);
  }

  // One line in the cell's width, as the style lays out an item's text.
  auto layout = std::make_shared<QTextLayout>(text, font);
  layout->setCacheEnabled(true);
  LayOutOneLine(*layout, lineWidth);
  return *kept_.insert(text, {std::move(layout), uses_})->layout;
}

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (!Cacheable(opt)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

  // The style draws the background, the selection and the focus frame, if
  // there are any; the text, left out of its option, comes from the cache.
  const QString text = opt.text;
  opt.text.clear();
  opt.features &= ~QStyleOptionViewItem::HasDisplay;
  const bool plain = opt.backgroundBrush.style() == Qt::NoBrush &&
                     !(opt.state & QStyle::State_Selected);
  if (!plain) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const int margin = TextMargin(*style, widget);
  const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);

  QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
  const QPen pen = painter->pen();
  painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
  // Where the style's layout would stand: its bounding box aligned in the text rectangle.
  const auto origin = [&](qreal naturalWidth, qreal height) {
    const QSizeF bounds(std::max<qreal>(textRect.width(), naturalWidth), height);
    return QStyle::alignedRect(opt.direction, opt.displayAlignment, bounds.toSize(), textRect).topLeft();
  };
  // A text too long for its cell is cut at the cell's edge.
  const auto draw = [&](qreal naturalWidth, const auto& drawText) {
    if (naturalWidth <= textRect.width()) {
      drawText();  // well inside the cell: nothing to cut
    } else {
      painter->save();
      painter->setClipRect(opt.rect);
      drawText();
      painter->restore();
    }
  };

  if (!glyphs_ || glyphs_->Font() != opt.font) glyphs_.emplace(opt.font);
  if (const auto line = glyphs_->Place(text)) {
    const QPoint topLeft = origin(line->naturalWidth, line->height);
    draw(line->naturalWidth, [&] { painter->drawGlyphRun(topLeft, line->glyphs); });
  } else {
    const QTextLayout& layout = LayoutFor(text, opt.font, textRect.width());
    const QRectF bounds = layout.boundingRect();
    const QPoint topLeft = origin(bounds.width(), bounds.height());
    draw(layout.lineAt(0).naturalTextWidth(), [&] { layout.draw(painter, topLeft); });
  }
  painter->setPen(pen);
}

}  // namespace ui
