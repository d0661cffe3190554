#include "ui/text/character_glyphs.h"

#include <QList>
#include <QPointF>
#include <QTextLayout>

#include "ui/text/one_line_layout.h"

namespace ui {

CharacterGlyphs::CharacterGlyphs(const QFont& font) : font_(font) {
  slots_.fill(kNone);
  for (std::size_t slot = 0; slot < kCount; ++slot) slots_[kCharacters[slot]] = static_cast<std::int8_t>(slot);

  // Every ordered pair of the characters side by side, on one line.
  QString pairs;
  pairs.reserve(static_cast<qsizetype>(2 * kCount * kCount));
  for (const char16_t first : kCharacters) {
    for (const char16_t second : kCharacters) {
      pairs += QChar(first);
      pairs += QChar(second);
    }
  }
  QTextLayout layout(pairs, font);
  LayOutOneLine(layout, std::nullopt);
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1) return;  // a second font stands in for some character
  const QList<quint32> glyphs = runs.front().glyphIndexes();
  const QList<QPointF> positions = runs.front().positions();
  if (glyphs.size() != pairs.size() || positions.size() != pairs.size()) return;  // ligatures

  // Each character must have one glyph and one advance wherever it stands.
  std::array<bool, kCount> seen{};
  baseline_ = positions.front().y();
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    const auto slot = static_cast<std::size_t>(Slot(pairs[i]));
    if (positions[i].y() != baseline_) return;
    // The last character stands earlier in the pairs as well: its glyph is checked, its advance known.
    const bool last = i + 1 == pairs.size();
    const qreal advance = last ? advance_[slot] : positions[i + 1].x() - positions[i].x();
    if (!seen[slot]) {
      seen[slot] = true;
      glyph_[slot] = glyphs[i];
      advance_[slot] = advance;
    } else if (glyph_[slot] != glyphs[i] || advance_[slot] != advance) {
      return;  // kerning or contextual forms
    }
  }
  // A line's natural width ends with the whole of its last glyph, which may
  // reach beyond the glyph's advance.
  for (std::size_t slot = 0; slot < kCount; ++slot) {
    QTextLayout alone(QString(QChar(kCharacters[slot])), font);
    LayOutOneLine(alone, std::nullopt);
    lastWidth_[slot] = alone.lineAt(0).naturalTextWidth();
  }
  height_ = layout.boundingRect().size().toSize().height();
  shaped_ = runs.front();
  shaped_.setGlyphIndexes({});
  shaped_.setPositions({});
  usable_ = true;
}

std::int8_t CharacterGlyphs::Slot(QChar c) const {
  return c.unicode() < slots_.size() ? slots_[c.unicode()] : kNone;
}

std::optional<CharacterGlyphs::Line> CharacterGlyphs::Place(const QString& text) const {
  if (!usable_ || text.isEmpty() || text.back() == QLatin1Char(' ')) return std::nullopt;
  QList<quint32> glyphs(text.size());
  QList<QPointF> positions(text.size());
  qreal x = 0;
  qreal naturalWidth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::int8_t found = Slot(text[i]);
    if (found == kNone) return std::nullopt;
    const auto slot = static_cast<std::size_t>(found);
    glyphs[i] = glyph_[slot];
    positions[i] = QPointF(x, baseline_);
    naturalWidth = x + lastWidth_[slot];
    x += advance_[slot];
  }
  Line line{.glyphs = shaped_, .naturalWidth = naturalWidth, .height = height_};
  line.glyphs.setGlyphIndexes(glyphs);
  line.glyphs.setPositions(positions);
  return line;
}

}  // namespace ui
