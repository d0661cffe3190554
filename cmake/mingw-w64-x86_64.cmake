# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and std::mutex need).
#
# Libraries built for Windows (Qt, hidapi, GoogleTest) are found under the
# prefixes listed in UVRA_WINDOWS_PREFIXES; programs such as moc come from the
# host, through Qt's QT_HOST_PATH. Test executables run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UVRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UVRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UVRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${UVRA_MINGW_TRIPLE}-windres)

# Passed on to try_compile projects, which get a fresh cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UVRA_WINDOWS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${UVRA_MINGW_TRIPLE} ${UVRA_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the Windows libraries' .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "")
foreach(prefix IN LISTS UVRA_WINDOWS_PREFIXES)
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${prefix}/lib/pkgconfig")
endforeach()
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Debian installs the 64-bit Wine loader outside the PATH.
find_program(UVRA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(UVRA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UVRA_WINE64})
endif()
