#pragma once
// Number texts as the technician sees and types them: the Fixed(p, d) display
// format, parsing of decimal numbers and of 32-bit integers, and plain decimal
// integers. The decimal separator is passed in by the caller (the locale's
// current one); these functions never consult the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Fixed(precision, digits): the value's 18-significant-digit expansion rounded
// once, half away from zero, to the fewer of `precision` significant digits and
// `digits` decimals; written with exactly `digits` decimals, or in the "E" form
// when the integer part needs more than `precision` digits. Non-finite values
// are "INF", "-INF" and "NAN". `precision` is clamped to 1..18 and `digits`
// to 0..18.
std::string FormatFixed(long double value, int precision, int digits, char separator);

// The whole text as a decimal number: spaces around it, optional sign, digits
// with an optional `separator`, optional exponent ("E"/"e", optional sign,
// optional digits). Rounded to nearest in extended precision.
// nullopt: not a number, or beyond the extended range.
std::optional<long double> ParseNumber(std::string_view text, char separator);

// The whole text as a 32-bit integer: spaces before it, optional sign, then
// decimal digits in the signed 32-bit range, or a hexadecimal prefix ("$", "x",
// "X", "0x", "0X") and at most eight significant hexadecimal digits taken as a
// two's-complement pattern (negated after a minus sign).
// nullopt: not an integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Plain decimal: a minus sign when negative, no leading zeros, no grouping.
std::string FormatInteger(std::int64_t value);

}  // namespace platform
