#pragma once
// The colours that make the window's warnings stand out. Qt's palette has no
// warning or error role, so they are derived here from the palette's base
// colour: dark shades on a light theme, light ones on a dark theme.

#include <QColor>

class QPalette;

namespace ui {

QColor WarningColour(const QPalette& palette);
QColor ErrorColour(const QPalette& palette);

// `base` moved towards `tint` by `amount` (0 to 1), opaque.
QColor Blend(const QColor& base, const QColor& tint, double amount);

// The background of a settings cell whose text will not be used as typed:
// the base colour with a touch of the warning colour, so text stays readable.
QColor MarkTint(const QPalette& palette);

}  // namespace ui
