/* Stand-in for the Wacom tablet header that Qt's Windows platform plugin
   includes: Debian's Qt source omits it, so the build takes Wine's public
   header of the same API and supplies the two Wine helper macros it uses,
   and the calling-convention name that Wacom's header defines and Qt uses. */
#ifndef UVRA_WINTAB_SHIM_H
#define UVRA_WINTAB_SHIM_H

#ifndef WINELIB_NAME_AW
#  ifdef UNICODE
#    define WINELIB_NAME_AW(name) name##W
#  else
#    define WINELIB_NAME_AW(name) name##A
#  endif
#endif
#ifndef DECL_WINELIB_TYPE_AW
#  define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif

#ifndef API
#  define API WINAPI
#endif

#include "wine_wintab.h"

#endif
