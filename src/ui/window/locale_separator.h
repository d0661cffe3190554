#pragma once
// The decimal separator of the user's regional settings, as one character.

namespace ui {

// Reads the current default locale. A separator that is not a single ASCII
// character cannot be written into the single-byte number texts, so a full
// stop stands in for it.
char LocaleDecimalSeparator();

}  // namespace ui
