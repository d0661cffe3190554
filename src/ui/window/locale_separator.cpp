/*
 * Narrows the default locale's decimal point to one `char`.
 */
#include "ui/window/locale_separator.h"

#include <QLocale>
#include <QString>

namespace ui {

char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // The Arabic separator U+066B, for example, fails the range and gives '.'.
  if (point.size() == 1 && point.front().unicode() > 0x20 && point.front().unicode() < 0x7F) {
    return static_cast<char>(point.front().unicode());
  }
  return '.';
}

}  // namespace ui
