# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files, before the
# .deb is made from them: each program is stripped as Debian's dh_strip
# strips it, and its debug symbols go into the package uvra-dbgsym
# (uvra-dbgsym_VERSION_ARCH.ddeb beside the .deb), where gdb finds them by the
# program's build ID under /usr/lib/debug/.build-id. CPack's own debug
# package is not used: it lists absolute paths in its md5sums and ships no
# copyright.
cmake_minimum_required(VERSION 3.25)

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
set(dbgsym "${name}-dbgsym")
set(root "${CPACK_TOPLEVEL_DIRECTORY}/${dbgsym}")
file(REMOVE_RECURSE "${root}")

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${error}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(GLOB programs LIST_DIRECTORIES false "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
set(build_ids "")
set(debug_files "")
foreach(program IN LISTS programs)
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()  # not an ELF file
  endif()
  run(readelf --notes "${program}")
  if(NOT output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${program} has no build ID, so its debug symbols could not be found")
  endif()
  set(relative "usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  list(APPEND build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  list(APPEND debug_files "${relative}")
  get_filename_component(folder "${root}/${relative}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  run(objcopy --only-keep-debug --compress-debug-sections "${program}" "${root}/${relative}")
  file(CHMOD "${root}/${relative}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # Every symbol, the compiler's notes and comments out; the build ID stays.
  run(strip --remove-section=.comment --remove-section=.note "${program}")
  run(objcopy "--add-gnu-debuglink=${root}/${relative}" "${program}")
endforeach()
if(NOT debug_files)
  return()
endif()

# The package around them: its documentation is the main package's, on which it depends.
file(MAKE_DIRECTORY "${root}/usr/share/doc" "${root}/DEBIAN")
file(CREATE_LINK "${name}" "${root}/usr/share/doc/${dbgsym}" SYMBOLIC)
set(md5sums "")
set(bytes 0)
foreach(relative IN LISTS debug_files)
  file(MD5 "${root}/${relative}" sum)
  string(APPEND md5sums "${sum}  ${relative}\n")
  file(SIZE "${root}/${relative}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
math(EXPR kibibytes "(${bytes} + 1023) / 1024")
run(dpkg --print-architecture)
string(STRIP "${output}" architecture)
list(JOIN build_ids " " build_id_list)
file(WRITE "${root}/DEBIAN/control"
     "Package: ${dbgsym}\n"
     "Source: ${name}\n"
     "Version: ${version}\n"
     "Auto-Built-Package: debug-symbols\n"
     "Architecture: ${architecture}\n"
     "Maintainer: ${CPACK_PACKAGE_CONTACT}\n"
     "Installed-Size: ${kibibytes}\n"
     "Depends: ${name} (= ${version})\n"
     "Section: debug\n"
     "Priority: optional\n"
     "Description: debug symbols for ${name}\n"
     "Build-Ids: ${build_id_list}\n")
run(dpkg-deb --root-owner-group -Zxz --build "${root}"
    "${CPACK_PACKAGE_DIRECTORY}/${dbgsym}_${version}_${architecture}.ddeb")
