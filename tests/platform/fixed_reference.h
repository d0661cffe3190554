#pragma once
// Fixed(p, d) as it was first written, on std::to_chars: the reference that
// the integer-only FormatFixed must match text for text.
#include <string>

namespace reference {

std::string FormatFixed(long double value, int precision, int digits, char separator);

}  // namespace reference
