#pragma once
// Texts of the status table's readings and fonts to draw them in, for the
// tests that compare the readings' cached glyphs with a text layout.

#include <QFont>
#include <QString>

#include <tuple>
#include <vector>

namespace uitest {

// Texts of the status table's readings, with either decimal separator.
inline const std::vector<QString> kReadings = {
    "13.21",     "3.30   [811]",   "3,25   [798]", "-5   [612]",  "-128   [65535]", "#2  @3.50",
    "#1  @3,15", "#2",             "300",          "0",           "-0.05",          "999.99",
    "65535",     "11.11   [1111]", "7,77",         "#255  @0.00", "+1",             "[0]",
};

// The fonts to compare in: the status table's own, and others with other
// metrics, kerning and hinting (the glyph cache refuses URW Gothic here, so
// its readings take the layout).
inline std::vector<QFont> ReadingFonts(const QFont& tableFont) {
  std::vector<QFont> fonts = {tableFont};
  for (const auto& [family, size, bold, italic] : std::vector<std::tuple<const char*, int, bool, bool>>{
           {"DejaVu Sans", 12, true, false},
           {"DejaVu Serif", 11, false, true},
           {"Nimbus Sans", 10, false, false},
           {"Nimbus Mono PS", 10, false, false},
           {"URW Gothic", 13, false, false},
       }) {
    QFont font(QString::fromLatin1(family), size);
    font.setBold(bold);
    font.setItalic(italic);
    fonts.push_back(font);
  }
  return fonts;
}

}  // namespace uitest
