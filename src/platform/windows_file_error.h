#pragma once
// Windows only: a failed file call in the words the C library gives for it,
// so that a file that cannot be appended to is said as every other file the
// program opens (and as on Linux): "No such file or directory", not the
// system's own, localised sentence.

#include <string>

namespace platform {

// The C library's text for the errno the Windows code stands for; the
// system's own text for a code that is no file error.
std::string WindowsFileErrorText(unsigned long code);

}  // namespace platform
