#pragma once
// Converts the platform's wide strings (UTF-32 on Linux) to the UTF-8 text the link keeps.

#include <string>
#include <string_view>

namespace platform {

std::string WideToUtf8(std::wstring_view wide);

}  // namespace platform
