#pragma once
// Converts the platform's wide strings (UTF-32 on Linux, UTF-16 on Windows) to
// the UTF-8 text the link keeps.

#include <string>
#include <string_view>

namespace platform {

// Code points that cannot be encoded (a lone surrogate, a value beyond
// Unicode) become the replacement character U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace platform
