#include "ui/font_warm_up.h"

#ifdef UVRA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#include <locale.h>
#endif

namespace ui {

#ifdef UVRA_HAVE_FONTCONFIG

FontConfigWarmUp::FontConfigWarmUp()
    : reader_([] {
        // The reader's own "C" locale: Qt sets the program's locale
        // meanwhile, and fontconfig reads numbers with the locale's decimal
        // separator.
        const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (c != static_cast<locale_t>(nullptr)) uselocale(c);
        FcInit();
        if (c != static_cast<locale_t>(nullptr)) {
          uselocale(LC_GLOBAL_LOCALE);
          freelocale(c);
        }
      }) {}

#else

FontConfigWarmUp::FontConfigWarmUp() = default;

#endif

FontConfigWarmUp::~FontConfigWarmUp() { Wait(); }

void FontConfigWarmUp::Wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace ui
