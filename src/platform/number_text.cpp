#include "number_text.h"

#include "extended_decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace platform {

namespace {

// ---- Fixed(p, d) ----------------------------------------------------------

// Below this every digit lies beyond the 18th decimal, the most that Fixed
// keeps, so the value shows as zero and its expansion is not needed.
constexpr long double kShownAsZero = 1e-20L;

// Keeps `keep` leading digits, rounding half away from zero on the digits
// themselves (the first dropped digit decides), then drops trailing zeros. A
// carry out of the first digit makes it "1" and raises the exponent.
void RoundToDigits(DecimalDigits& decimal, int keep) {
  if (keep < 0) {
    decimal = {};  // even the first digit lies below the last kept place
    return;
  }
  if (keep < decimal.count) {
    const std::uint64_t dropped = kPowersOfTen[static_cast<std::size_t>(decimal.count - keep)];
    const bool up = decimal.digits % dropped >= dropped / 2;
    decimal.digits = decimal.digits / dropped + (up ? 1 : 0);
    decimal.count = keep;
    if (decimal.digits == kPowersOfTen[static_cast<std::size_t>(keep)]) {
      decimal.digits = 1;
      decimal.count = 1;
      ++decimal.exponent;
    }
  }
  while (decimal.count > 0 && decimal.digits % 10 == 0) {
    decimal.digits /= 10;
    --decimal.count;
  }
  if (decimal.count == 0) decimal = {};
}

// The text of one Fixed result, built in place: at most a sign, 18 integer
// digits, the separator and 18 decimals.
class FixedText {
 public:
  void Add(char c) { chars_[size_++] = c; }
  void Add(const char* first, const char* last) {
    while (first != last) Add(*first++);
  }
  void AddZeros(int count) {
    for (; count > 0; --count) Add('0');
  }
  std::string Text() const { return std::string(chars_.data(), size_); }

 private:
  std::array<char, 48> chars_{};
  std::size_t size_ = 0;
};

// The kept digits as characters, and the one at any decimal place.
class SpelledDigits {
 public:
  explicit SpelledDigits(const DecimalDigits& decimal) : count_(decimal.count), exponent_(decimal.exponent) {
    std::uint64_t rest = decimal.digits;
    for (int i = count_ - 1; i >= 0; --i) {
      chars_[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
  }

  char At(int power) const {
    const int index = exponent_ - power;
    return index >= 0 && index < count_ ? chars_[static_cast<std::size_t>(index)] : '0';
  }
  const char* begin() const { return chars_.data(); }
  const char* end() const { return chars_.data() + count_; }

 private:
  std::array<char, kExpansionDigits> chars_{};
  int count_;
  int exponent_;
};

void AddPositional(FixedText& text, const DecimalDigits& decimal, int digits, char separator) {
  const SpelledDigits spelled(decimal);
  for (int power = std::max(decimal.exponent, 0); power >= 0; --power) text.Add(spelled.At(power));
  if (digits == 0) return;  // no separator without decimals
  text.Add(separator);
  for (int power = -1; power >= -digits; --power) text.Add(spelled.At(power));
}

// "d.dddE0007": the kept digits without trailing zeros, then the exponent with
// at least `digits` digits when that is at most 4.
void AddScientific(FixedText& text, const DecimalDigits& decimal, int digits, char separator) {
  const SpelledDigits spelled(decimal);
  text.Add(*spelled.begin());
  if (decimal.count > 1) {
    text.Add(separator);
    text.Add(spelled.begin() + 1, spelled.end());
  }
  text.Add('E');
  if (decimal.exponent < 0) text.Add('-');
  std::array<char, 8> exponent{};
  const char* end = std::to_chars(exponent.data(), exponent.data() + exponent.size(), std::abs(decimal.exponent)).ptr;
  const auto length = static_cast<int>(end - exponent.data());
  const int width = digits <= 4 ? digits : 0;
  text.AddZeros(width - length);
  text.Add(exponent.data(), end);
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
  const ExtendedParts parts = Decompose(value);
  switch (Classify(parts)) {
    case ExtendedKind::NotANumber:
      return "NAN";
    case ExtendedKind::Infinite:
      return parts.negative ? "-INF" : "INF";
    case ExtendedKind::Finite:
      break;
  }
  precision = std::clamp(precision, 1, kExpansionDigits);
  digits = std::clamp(digits, 0, kExpansionDigits);

  DecimalDigits decimal = std::fabs(value) < kShownAsZero ? DecimalDigits{} : ExpandTo18Digits(parts);
  // The last kept place is the higher of the p-th significant digit and the d-th decimal.
  RoundToDigits(decimal, std::min(precision, decimal.exponent + digits + 1));

  FixedText text;
  if (parts.negative && decimal.count > 0) text.Add('-');
  if (decimal.exponent + 1 > precision) {
    AddScientific(text, decimal, digits, separator);
  } else {
    AddPositional(text, decimal, digits, separator);
  }
  return text.Text();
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
