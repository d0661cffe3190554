# The DLLs and Qt plugins that the Windows programs load at run time, found
# in the cross-built Qt and hidapi and in the MinGW-w64 runtime, and the
# licence texts of those and of SQLite (linked in statically):
#
#   UVRA_WINDOWS_DLLS            DLLs that sit next to the programs (stripped copies)
#   UVRA_WINDOWS_PLUGINS         "<folder>|<file>" pairs: Qt plugins by folder
#   UVRA_WINDOWS_LICENCE_DIRS    "<name>|<folder>" pairs: licence texts to ship
#   UVRA_WINDOWS_RUNTIME_DIR     a folder in the build tree laid out like the
#                                installed program, for running it under Wine
#   UVRA_WINE_TEST_ENVIRONMENT   the environment of a test run under Wine
#
# install(RUNTIME_DEPENDENCY_SET) cannot resolve Windows imports on a Linux
# host, so the list is kept here by hand; the package check verifies it
# against what each program imports.

function(uvra_imported_location target out)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "The cross-built Qt lacks ${target}")
  endif()
  get_target_property(location ${target} IMPORTED_LOCATION_RELEASE)
  if(NOT location)
    get_target_property(location ${target} LOCATION)
  endif()
  set(${out} "${location}" PARENT_SCOPE)
endfunction()

set(UVRA_WINDOWS_DLLS)
foreach(module Core Gui Widgets)
  uvra_imported_location(Qt6::${module} dll)
  list(APPEND UVRA_WINDOWS_DLLS "${dll}")
endforeach()

# hidapi's import library lies in lib/, its DLL in bin/.
find_file(UVRA_HIDAPI_DLL NAMES libhidapi.dll hidapi.dll
          PATHS ${HIDAPI_PREFIX}/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
list(APPEND UVRA_WINDOWS_DLLS "${UVRA_HIDAPI_DLL}")

foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dll "${dll}" REALPATH)
  if(NOT EXISTS "${dll}")
    message(FATAL_ERROR "MinGW-w64 runtime ${runtime} not found")
  endif()
  list(APPEND UVRA_WINDOWS_DLLS "${dll}")
endforeach()

# The native platform, the offscreen one for the window tests, and the native style.
set(UVRA_WINDOWS_PLUGINS)
foreach(pair IN ITEMS platforms|QWindowsIntegrationPlugin platforms|QOffscreenIntegrationPlugin
                      styles|QWindowsVistaStylePlugin)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 folder)
  list(GET pair 1 plugin)
  uvra_imported_location(Qt6::${plugin} dll)
  list(APPEND UVRA_WINDOWS_PLUGINS "${folder}|${dll}")
endforeach()

# Each library's prefix holds its licence texts in licenses/ (copied there by scripts/windows).
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
get_filename_component(sqlite_prefix "${SQLite3_INCLUDE_DIR}/.." ABSOLUTE)
set(UVRA_WINDOWS_LICENCE_DIRS "qtbase|${qt_prefix}/licenses" "hidapi|${HIDAPI_PREFIX}/licenses"
    "sqlite|${sqlite_prefix}/licenses")

# Copies a DLL into the runtime folder without its symbols: the MinGW and Qt
# builds keep them, which would more than double the packages (libstdc++
# alone has 24 MB). The copy keeps the original's time, so that a later run
# copies and strips only what changed. Sets <out> to the copy.
function(uvra_runtime_copy dll folder out)
  get_filename_component(name "${dll}" NAME)
  file(COPY "${dll}" DESTINATION "${folder}")
  execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded --preserve-dates "${folder}/${name}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not strip ${folder}/${name}")
  endif()
  set(${out} "${folder}/${name}" PARENT_SCOPE)
endfunction()

# The packages ship the copies.
set(UVRA_WINDOWS_RUNTIME_DIR "${CMAKE_BINARY_DIR}/windows-runtime")
set(copies)
foreach(dll IN LISTS UVRA_WINDOWS_DLLS)
  uvra_runtime_copy("${dll}" "${UVRA_WINDOWS_RUNTIME_DIR}" copy)
  list(APPEND copies "${copy}")
endforeach()
set(UVRA_WINDOWS_DLLS ${copies})
set(copies)
foreach(pair IN LISTS UVRA_WINDOWS_PLUGINS)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 folder)
  list(GET pair 1 dll)
  uvra_runtime_copy("${dll}" "${UVRA_WINDOWS_RUNTIME_DIR}/${folder}" copy)
  list(APPEND copies "${folder}|${copy}")
endforeach()
set(UVRA_WINDOWS_PLUGINS ${copies})

# A Unix path as Wine's Z: drive sees it.
function(uvra_wine_path path out)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# UVRA_WINE_TEST_ENVIRONMENT: what a test program run under Wine needs, for
# the ENVIRONMENT property of its test. Wine finds the DLLs and Qt plugins in
# the runtime folder.
uvra_wine_path("${UVRA_WINDOWS_RUNTIME_DIR}" runtime)
set(UVRA_WINE_TEST_ENVIRONMENT "WINEPATH=${runtime}" "WINEQT_PLUGIN_PATH=${runtime}" "WINEDEBUG=-all")
if(UVRA_WINEPREFIX)
  list(APPEND UVRA_WINE_TEST_ENVIRONMENT "WINEPREFIX=${UVRA_WINEPREFIX}")
endif()
# Qt's offscreen platform on Windows reads fonts from one folder only; give
# it the fonts that the native tests get from fontconfig.
set(UVRA_TEST_FONT_DIR /usr/share/fonts/truetype/dejavu)
if(EXISTS ${UVRA_TEST_FONT_DIR})
  uvra_wine_path(${UVRA_TEST_FONT_DIR} fonts)
  list(APPEND UVRA_WINE_TEST_ENVIRONMENT "WINEQT_QPA_FONTDIR=${fonts}")
endif()
