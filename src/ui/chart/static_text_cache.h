#pragma once
// Labels laid out once and drawn many times. A chart draws the same few
// dozen short labels at every repaint; laying a text out (shaping it) costs
// several times more than drawing its glyphs, so the layouts are kept.

#include <unordered_map>

#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>

class QPainter;

namespace ui {

class StaticTextCache {
 public:
  // As QPainter::drawText(rect, flags, text) draws one line of text, for the
  // alignments left, right or centred and top or centred; a text that does
  // not fit `rect` is drawn by the painter itself, clipped as it clips.
  void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text);
  // The width of `text` in `font`, as QFontMetrics::horizontalAdvance gives it.
  qreal Width(const QString& text, const QFont& font);

 private:
  const QStaticText& Laid(const QString& text, const QFont& font);

  // Enough for every label of a chart; past it the cache starts afresh.
  static constexpr std::size_t kMaxTexts = 512;
  QFont font_;
  std::unordered_map<QString, QStaticText> texts_;
};

}  // namespace ui
