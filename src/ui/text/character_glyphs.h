#pragma once
// The glyphs of the few characters that live readings are written with
// (digits, signs, separators), shaped once per font, so that a new reading is
// drawn without shaping its text. The font is shaped once with every pair of
// these characters side by side; unless each of them then always has the same
// glyph and advance (no kerning, no ligature, no fallback font), nothing is
// placed from the cache and the caller lays the text out as usual.
//
// Measured alone against the kept layouts without it: the idle window on a
// real X server (bench/window_costs.sh's idle probe, uvra-demo, Xvfb with
// openbox, medians of 8 spans of 10 s interleaved with a build without it)
// costs 8.7 ms of CPU per 10 s with it and 9.65 ms without at the design
// size, 11.4 against 15.0 ms maximized: 10 and 24 % saved. Offscreen, where
// fonts are shaped more cheaply, the painted poll costs 34.7 us against 47.1.

#include <QFont>
#include <QGlyphRun>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

class CharacterGlyphs {
 public:
  // The characters of the readings' texts: "3.30   [811]", "#2  @3.50", "-5".
  static constexpr std::u16string_view kCharacters = u"0123456789.,-+ #@[]";

  explicit CharacterGlyphs(const QFont& font);

  const QFont& Font() const { return font_; }

  // A text placed on one line as QTextLayout places it at (0, 0): its glyphs
  // and the layout's natural text width and bounding height.
  struct Line {
    QGlyphRun glyphs;
    qreal naturalWidth = 0;
    int height = 0;
  };
  // Nothing for a text with any other character, ending in a blank (a layout
  // leaves trailing blanks out of its width), or when the font shapes these
  // characters by context.
  std::optional<Line> Place(const QString& text) const;

 private:
  static constexpr std::size_t kCount = kCharacters.size();
  static constexpr std::int8_t kNone = -1;

  // The position in kCharacters of `c`, or kNone.
  std::int8_t Slot(QChar c) const;

  QFont font_;
  bool usable_ = false;
  QGlyphRun shaped_;  // the font and decoration every placed run takes over
  std::array<std::int8_t, 128> slots_{};
  std::array<quint32, kCount> glyph_{};
  std::array<qreal, kCount> advance_{};
  std::array<qreal, kCount> lastWidth_{};  // the natural width of the character alone
  qreal baseline_ = 0;
  int height_ = 0;
};

}  // namespace ui
