#pragma once
// One line of left-to-right text at (0, 0), as the item delegate lays out a
// cell's text.

#include <QTextLayout>

#include <optional>

namespace ui {

// Lays out `layout`'s text and font; the line is `lineWidth` wide, or as wide
// as its text without one.
void LayOutOneLine(QTextLayout& layout, std::optional<qreal> lineWidth);

}  // namespace ui
