#include "ui/chart/static_text_cache.h"

#include <QPainter>

namespace ui {

const QStaticText& StaticTextCache::Laid(const QString& text, const QFont& font) {
  if (font != font_ || texts_.size() >= kMaxTexts) {
    texts_.clear();
    font_ = font;
  }
  auto [at, added] = texts_.try_emplace(text, text);
  if (added) {
    QStaticText& laid = at->second;
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
  }
  return at->second;
}

qreal StaticTextCache::Width(const QString& text, const QFont& font) { return Laid(text, font).size().width(); }

void StaticTextCache::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  const QStaticText& laid = Laid(text, painter.font());
  const QSizeF size = laid.size();
  if (size.width() > rect.width() || size.height() > rect.height()) {
    painter.drawText(rect, flags, text);
    return;
  }
  qreal x = rect.left();
  if (flags & Qt::AlignRight) {
    x = rect.left() + rect.width() - size.width();
  } else if (flags & Qt::AlignHCenter) {
    x = rect.left() + (rect.width() - size.width()) / 2;
  }
  qreal y = rect.top();
  if (flags & Qt::AlignVCenter) y = rect.top() + (rect.height() - size.height()) / 2;
  painter.drawStaticText(QPointF(x, y), laid);
}

}  // namespace ui
