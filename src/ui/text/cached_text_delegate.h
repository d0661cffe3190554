#pragma once
// The cell painter for a live table whose short texts change on every poll.
// The style lays an item's text out several times at every paint; this
// painter lays each text out once and keeps the most recent ones, so that a
// reading that comes back (as live values hover around theirs) is drawn from
// its kept layout. A reading written only with digits, signs and separators
// is not laid out at all: it is put together from glyphs shaped once per font
// (CharacterGlyphs). Draws what QStyledItemDelegate draws, pixel for pixel.
// Measured alone against QStyledItemDelegate: the painted poll of the window
// at the design size (bench_window_poll BM_WindowPollPainted, Release,
// offscreen, medians of 6 runs interleaved with a build that draws with the
// standard delegate) costs 47.1 us with it and 84.6 us without, 44 % saved;
// maximized with 24 h in view 66.6 against 104.8 us. (bench_status_table,
// the table alone: 72 against 124 us.)

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/text/character_glyphs.h"

namespace ui {

class CachedTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // How many laid-out texts are kept: a few per cell of a status table.
  static constexpr qsizetype kKeptTexts = 64;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  struct KeptLayout {
    std::shared_ptr<QTextLayout> layout;
    std::uint64_t lastUse = 0;
  };
  // The text laid out on one line of `lineWidth` in `font`.
  const QTextLayout& LayoutFor(const QString& text, const QFont& font, int lineWidth) const;

  // All kept layouts share one font and line width; another one starts afresh.
  mutable QFont font_;
  mutable int lineWidth_ = -1;
  mutable QHash<QString, KeptLayout> kept_;
  mutable std::uint64_t uses_ = 0;
  mutable std::optional<CharacterGlyphs> glyphs_;
};

}  // namespace ui
