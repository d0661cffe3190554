/*
 * Gives the kept layouts and the glyph shaping the same single-line geometry.
 */
#include "ui/text/one_line_layout.h"

#include <QPointF>
#include <QTextOption>

namespace ui {

void LayOutOneLine(QTextLayout& layout, std::optional<qreal> lineWidth) {
  QTextOption textOption;
  // Only one line is created, so a break at a space would drop the rest of the text.
  textOption.setWrapMode(QTextOption::ManualWrap);
  textOption.setTextDirection(Qt::LeftToRight);
  textOption.setAlignment(Qt::AlignLeft);
  layout.setTextOption(textOption);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (lineWidth) line.setLineWidth(*lineWidth);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
}

}  // namespace ui
