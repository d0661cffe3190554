/*
 * Shows one line of text cut to the label's width. The whole text stays in fullText_, and the size
 * hint is worked out from that, so cutting the text does not shrink the width the note asks for.
 */
#include "ui/window/status_note.h"

#include <algorithm>

#include <QFontMetrics>
#include <QResizeEvent>

namespace ui {

StatusNote::StatusNote(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  hide();
}

void StatusNote::Show(const QString& text, const QString& detail) {
  if (text == fullText_ && toolTip() == (detail.isEmpty() ? text : detail)) return;
  fullText_ = text;
  setToolTip(detail.isEmpty() ? text : detail);
  Elide();
  // The hint follows fullText_, so the layout is told even when the cut text came out the same.
  updateGeometry();
  setVisible(!text.isEmpty());
}

QSize StatusNote::sizeHint() const {
  // A few pixels over the text's advance: the eliding measures in fractions.
  const QFontMetrics metrics(font());
  const QMargins margins = contentsMargins();
  return {metrics.horizontalAdvance(fullText_) + 2 * margin() + margins.left() + margins.right() + 4,
          QLabel::sizeHint().height()};
}

// Width 0 lets the layout squeeze the note; Elide then fits the text to what is left.
QSize StatusNote::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void StatusNote::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void StatusNote::Elide() {
  const QFontMetrics metrics(font());
  setText(metrics.elidedText(fullText_, Qt::ElideRight, std::max(0, contentsRect().width() - 2 * margin())));
}

}  // namespace ui
