# The hardening a distribution builds its packages with (Debian's
# dpkg-buildflags with hardening=+all), for the optimized builds on ELF
# systems: checked string and memory functions, stack protection, and
# relocations resolved at start and then made read-only. (Debian's compiler
# makes position-independent programs by default.)
#
# Not for Debug builds: _FORTIFY_SOURCE needs an optimizer (at -O0 glibc
# warns, and -Werror turns that into an error), and the sanitizers check the
# same faults more thoroughly there. Not for the sanitizer and fuzz builds,
# whatever their build type, for the same reason. Not for Windows: PE has no
# relro, and MinGW's fortified functions need libssp; its linker already
# marks the programs for ASLR and DEP.
include(CheckCXXCompilerFlag)

function(uvra_enable_hardening)
  if(WIN32 OR UVRA_SANITIZE OR UVRA_FUZZ)
    return()
  endif()
  set(optimized "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(compile_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
                    -Werror=format-security)
  # Not every compiler and target has these two (-fcf-protection is x86 only).
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "UVRA_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND compile_flags ${flag})
    endif()
  endforeach()
  foreach(flag IN LISTS compile_flags)
    add_compile_options("$<${optimized}:${flag}>")
  endforeach()
  add_link_options("$<${optimized}:LINKER:-z,relro>" "$<${optimized}:LINKER:-z,now>")
endfunction()
