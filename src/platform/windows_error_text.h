#pragma once
// Windows only: the system's own text for an error code. (std::system_category()
// of GCC 12 on MinGW reads Windows codes as C library errno values: wrong words.)

#include <string>

namespace platform {

// Trimmed as every system message is; "Error N" when the system has no text.
std::string WindowsErrorText(unsigned long code);

}  // namespace platform
