#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace platform {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format (64-bit significand)");

namespace {

// ---- Fixed(p, d) ----------------------------------------------------------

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

// ---- Parsing --------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimLeadingSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view TrimSpaces(std::string_view text) {
  text = TrimLeadingSpaces(text);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Moves the leading run of digits from `text` to the end of `out`; returns how many.
std::size_t TakeDigits(std::string_view& text, std::string& out) {
  const auto count = std::min(text.find_first_not_of("0123456789"), text.size());
  out.append(text.substr(0, count));
  text.remove_prefix(count);
  return count;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Reads a normalised text ("-0123.45e-6") in the classic locale, so that a
// process locale with another decimal point cannot change how it reads. A
// string stream is the portable form: it rounds to nearest in extended
// precision wherever long double is extended, on Windows (where no strtold_l
// exists and strtold follows the process locale) as on Linux, and fails on
// overflow. Underflow to a subnormal or zero passes silently.
std::optional<long double> ReadClassic(const std::string& normal) {
  std::istringstream stream(normal);
  stream.imbue(std::locale::classic());
  long double value = 0;
  stream >> value;
  if (stream.fail() || stream.peek() != std::char_traits<char>::eof()) return std::nullopt;
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string_view> AfterHexPrefix(std::string_view text) {
  // Tried before decimal digits, so that "0x1F" is not a decimal "0" followed by junk.
  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) return text.substr(prefix.size());
  }
  return std::nullopt;
}

// A 32-bit two's-complement pattern of at most eight significant digits.
std::optional<std::int32_t> ParseHexDigits(std::string_view text, bool negative) {
  if (text.empty()) return std::nullopt;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (const char c : text) {
    const auto digit = HexValue(c);
    if (!digit) return std::nullopt;
    if (significant > 0 || *digit != 0) ++significant;
    if (significant > 8) return std::nullopt;
    pattern = pattern << 4 | *digit;
  }
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ParseDecimalDigits(std::string_view text, bool negative) {
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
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

std::optional<long double> ParseNumber(std::string_view text, char separator) {
  text = TrimSpaces(text);
  // Rebuilt as "[-]0<digits>.<digits>e[-]<digits>": the leading zero lets a
  // lone separator read as zero, and the full stop suits the classic locale.
  std::string normal;
  normal.reserve(text.size() + 3);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') normal += '-';
    text.remove_prefix(1);
  }
  normal += '0';
  const bool hasInteger = TakeDigits(text, normal) > 0;
  const bool hasSeparator = TakeChar(text, separator);
  if (!hasInteger && !hasSeparator) return std::nullopt;
  if (hasSeparator) {
    normal += '.';
    TakeDigits(text, normal);
  }
  if (TakeChar(text, 'E') || TakeChar(text, 'e')) {
    std::string exponent = "e";
    if (TakeChar(text, '-')) {
      exponent += '-';
    } else {
      TakeChar(text, '+');
    }
    if (TakeDigits(text, exponent) > 0) normal += exponent;  // no digits: exponent 0
  }
  if (!text.empty()) return std::nullopt;

  return ReadClassic(normal);
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  text = TrimLeadingSpaces(text);
  const bool negative = TakeChar(text, '-');
  if (!negative) TakeChar(text, '+');
  if (const auto hexDigits = AfterHexPrefix(text)) return ParseHexDigits(*hexDigits, negative);
  return ParseDecimalDigits(text, negative);
}

std::string FormatInteger(std::int64_t value) { return std::to_string(value); }

}  // namespace platform
