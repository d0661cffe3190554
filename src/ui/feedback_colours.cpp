/*
 * Chooses warning and error colours from fixed light and dark variants by the lightness of the
 * palette's base colour, and mixes the cell mark from that base. Nothing is stored, so a changed
 * palette needs a new call.
 */
#include "ui/feedback_colours.h"

#include <QPalette>

namespace ui {
namespace {

bool DarkTheme(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

}  // namespace

QColor Blend(const QColor& base, const QColor& tint, double amount) {
  // Linear in each channel: a base of 1.0 and a tint of 0.0 give 0.7 at amount 0.3.
  return QColor::fromRgbF(static_cast<float>(base.redF() + (tint.redF() - base.redF()) * amount),
                          static_cast<float>(base.greenF() + (tint.greenF() - base.greenF()) * amount),
                          static_cast<float>(base.blueF() + (tint.blueF() - base.blueF()) * amount));
}

QColor WarningColour(const QPalette& palette) {
  return DarkTheme(palette) ? QColor(0xFF, 0xB3, 0x47) : QColor(0xA8, 0x55, 0x00);
}

QColor ErrorColour(const QPalette& palette) {
  return DarkTheme(palette) ? QColor(0xFF, 0x6B, 0x6B) : QColor(0xC0, 0x00, 0x00);
}

QColor MarkTint(const QPalette& palette) {
  return Blend(palette.color(QPalette::Base), QColor(0xFF, 0xB0, 0x00), DarkTheme(palette) ? 0.35 : 0.3);
}

}  // namespace ui
