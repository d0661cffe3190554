// The readings' glyphs put together from characters shaped once stand
// exactly where a text layout of the whole reading puts them, in several
// fonts; any text that the cache cannot place exactly is left to the layout.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTableWidget>

#include <memory>

#include "form_fixture.h"
#include "reading_fonts.h"
#include "ui/text/character_glyphs.h"
#include "ui/text/one_line_layout.h"

namespace uitest {
namespace {

// The text laid out as the item delegate lays out a cell's text.
struct Laid {
  std::unique_ptr<QTextLayout> layout;
  QGlyphRun glyphs;
};
Laid LayOut(const QString& text, const QFont& font) {
  Laid laid{std::make_unique<QTextLayout>(text, font), {}};
  ui::LayOutOneLine(*laid.layout, 200);
  const QList<QGlyphRun> runs = laid.layout->glyphRuns();
  if (runs.size() == 1) laid.glyphs = runs.front();
  return laid;
}

// The status table's font, as the window sets it.
QFont TableFont() {
  FormRig rig;
  return rig.form.StateStringGrid->font();
}

TEST(CharacterGlyphs, PlacesEachReadingWhereTheTextLayoutPutsIt) {
  const QFont tableFont = TableFont();
  for (const QFont& font : ReadingFonts(tableFont)) {
    SCOPED_TRACE(font.toString().toStdString());
    const ui::CharacterGlyphs glyphs(font);
    // The table's font as Debian's fonts resolve it places every reading
    // from the cache: the window lays none of them out.
    const QString family = QFontInfo(font).family();
    const bool mustPlace = font == tableFont && (family.startsWith(QStringLiteral("Nimbus Sans")) ||
                                                 family.startsWith(QStringLiteral("DejaVu Sans")));
    for (const QString& text : kReadings) {
      SCOPED_TRACE(text.toStdString());
      const auto line = glyphs.Place(text);
      if (mustPlace) {
        EXPECT_TRUE(line.has_value());
      }
      if (!line) continue;
      const Laid laid = LayOut(text, font);
      EXPECT_EQ(line->glyphs.glyphIndexes(), laid.glyphs.glyphIndexes());
      EXPECT_EQ(line->glyphs.positions(), laid.glyphs.positions());
      EXPECT_EQ(line->glyphs.rawFont(), laid.glyphs.rawFont());
      EXPECT_EQ(line->naturalWidth, laid.layout->lineAt(0).naturalTextWidth());
      EXPECT_EQ(line->height, laid.layout->boundingRect().size().toSize().height());
    }
  }
}

TEST(CharacterGlyphs, LeavesOtherTextsToTheLayout) {
  const ui::CharacterGlyphs glyphs(TableFont());
  for (const char* text : {"", "NAN", "#1  @-INF", "Idling", "Balancing cells, WARNING", "3.30 ", "3.30\t",
                           "3\u00B730", "\u0663.\u0663\u0660"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(glyphs.Place(QString::fromUtf8(text)).has_value());
  }
}

}  // namespace
}  // namespace uitest
