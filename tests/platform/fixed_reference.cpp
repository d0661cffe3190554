// The former FormatFixed, on the C++ library's long double formatting (which
// this platform's library computes through printf). Kept only as the
// reference that the integer expansion is checked against.
#include "fixed_reference.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace reference {
namespace {


constexpr int kExpansionDigits = 18;

// A non-negative decimal value: significant digits, the first one standing at
// 10^exponent. No digits means zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The value rounded to nearest at 18 significant digits. std::to_chars is
// correctly rounded and, unlike printf, ignores the process locale.
Decimal Expand18(long double magnitude) {
  std::array<char, 40> buffer{};  // "d.ddddddddddddddddde+dddd" at most
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific, kExpansionDigits - 1);
  const std::string_view text(buffer.data(), result.ptr);
  const auto e = text.find('e');

  Decimal decimal;
  decimal.digits.reserve(kExpansionDigits + 1);
  decimal.digits += text[0];
  decimal.digits += text.substr(2, e - 2);  // skip the point after the first digit
  auto exponentBegin = text.data() + e + 1;
  if (*exponentBegin == '+') ++exponentBegin;  // from_chars takes no plus sign
  std::from_chars(exponentBegin, text.data() + text.size(), decimal.exponent);
  return decimal;
}

// Keeps `count` leading digits, rounding half away from zero on the digit
// string itself, then drops trailing zeros. A carry out of the first digit
// adds a digit in front, so the exponent grows.
void RoundToDigits(Decimal& decimal, int count) {
  if (count < 0) {
    decimal.digits.clear();  // even the first digit lies below the last kept place
  } else if (count < static_cast<int>(decimal.digits.size())) {
    const bool up = decimal.digits[count] >= '5';
    decimal.digits.resize(count);
    if (up) {
      auto place = decimal.digits.rbegin();
      for (; place != decimal.digits.rend() && *place == '9'; ++place) *place = '0';
      if (place != decimal.digits.rend()) {
        ++*place;
      } else {
        decimal.digits.insert(decimal.digits.begin(), '1');
        ++decimal.exponent;
      }
    }
  }
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  if (decimal.digits.empty()) decimal.exponent = 0;
}

char DigitAt(const Decimal& decimal, int power) {
  const int index = decimal.exponent - power;
  const bool inside = index >= 0 && index < static_cast<int>(decimal.digits.size());
  return inside ? decimal.digits[index] : '0';
}

void AppendPositional(std::string& text, const Decimal& decimal, int digits, char separator) {
  for (int power = std::max(decimal.exponent, 0); power >= 0; --power) {
    text += DigitAt(decimal, power);
  }
  if (digits == 0) return;  // no separator without decimals
  text += separator;
  for (int power = -1; power >= -digits; --power) text += DigitAt(decimal, power);
}

// "d.dddE0007": the kept digits without trailing zeros, then the exponent with
// at least `digits` digits when that is at most 4.
void AppendScientific(std::string& text, const Decimal& decimal, int digits, char separator) {
  text += decimal.digits.front();
  if (decimal.digits.size() > 1) {
    text += separator;
    text.append(decimal.digits, 1);
  }
  text += 'E';
  if (decimal.exponent < 0) text += '-';
  const std::string exponent = std::to_string(std::abs(decimal.exponent));
  const int width = digits <= 4 ? digits : 0;
  if (static_cast<int>(exponent.size()) < width) text.append(width - exponent.size(), '0');
  text += exponent;
}

}  // namespace

std::string FormatFixed(long double value, int precision, int digits, char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, kExpansionDigits);
  digits = std::clamp(digits, 0, kExpansionDigits);

  Decimal decimal = Expand18(std::fabs(value));
  // The last kept place is the higher of the p-th significant digit and the d-th decimal.
  RoundToDigits(decimal, std::min(precision, decimal.exponent + digits + 1));

  std::string text;
  if (value < 0 && !decimal.digits.empty()) text += '-';
  if (decimal.exponent + 1 > precision) {
    AppendScientific(text, decimal, digits, separator);
  } else {
    AppendPositional(text, decimal, digits, separator);
  }
  return text;
}

}  // namespace reference
