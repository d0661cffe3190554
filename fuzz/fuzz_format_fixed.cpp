// Fixed(p, d) over every 80-bit extended pattern: normals, denormals, and the
// encodings the x87 treats specially (pseudo-denormals, unnormals,
// pseudo-infinities and pseudo-NaNs), at the two formats the tables use,
// Fixed(5, 2) for status and Fixed(7, 4) for settings.
//
// Input: 10 bytes, the little-endian extended pattern (64-bit significand
// with its explicit integer bit, then sign and exponent); one byte whose bit 0
// picks the decimal separator.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_input.h"
#include "platform/number_text.h"

namespace {

struct Format {
  int precision;
  int digits;
};
constexpr Format kFormats[] = {{5, 2}, {7, 4}};

long double FromPattern(const std::array<std::uint8_t, 10>& pattern) {
  long double value = 0;
  std::memcpy(&value, pattern.data(), pattern.size());
  return value;
}

// The value the x87 makes of the pattern when it computes with it: a
// pseudo-denormal becomes its normal twin, an unsupported encoding a quiet NaN.
long double Canonical(long double value) {
  volatile long double one = 1;
  return value * one;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-"? digits, then the separator and exactly `digits` decimals (none without
// decimals); or the "E" form: digit, [separator digits], "E", "-"?, exponent
// digits; or INF, -INF, NAN.
bool WellFormed(const std::string& text, int digits, char separator) {
  if (text == "INF" || text == "-INF" || text == "NAN") return true;
  std::string_view rest = text;
  if (rest.starts_with('-')) rest.remove_prefix(1);
  if (const auto e = rest.find('E'); e != std::string_view::npos) {
    std::string_view mantissa = rest.substr(0, e);
    std::string_view exponent = rest.substr(e + 1);
    if (mantissa.empty() || !IsDigit(mantissa[0]) || mantissa[0] == '0') return false;
    if (mantissa.size() > 1) {
      if (mantissa[1] != separator || mantissa.size() < 3 || mantissa.back() == '0') return false;
      for (const char c : mantissa.substr(2)) {
        if (!IsDigit(c)) return false;
      }
    }
    if (exponent.starts_with('-')) exponent.remove_prefix(1);
    if (exponent.size() < static_cast<std::size_t>(digits)) return false;
    for (const char c : exponent) {
      if (!IsDigit(c)) return false;
    }
    return true;
  }
  const auto point = rest.find(separator);
  const std::string_view integer = rest.substr(0, point);
  if (integer.empty() || (integer.size() > 1 && integer[0] == '0')) return false;
  for (const char c : integer) {
    if (!IsDigit(c)) return false;
  }
  if (digits == 0) return point == std::string_view::npos;
  if (point == std::string_view::npos) return false;
  const std::string_view decimals = rest.substr(point + 1);
  if (decimals.size() != static_cast<std::size_t>(digits)) return false;
  for (const char c : decimals) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The text reads back as the value, to within half the last place shown:
// the fewer of `precision` significant digits and `digits` decimals.
void CheckReadsBack(const std::string& text, long double value, const Format& format, char separator) {
  const auto parsed = platform::ParseNumber(text, separator);
  const long double magnitude = std::fabs(value);
  if (!parsed) {
    // Only a value within a rounding of the extended range can show beyond it.
    fuzz::Check(magnitude > std::numeric_limits<long double>::max() / 1.000001L,
                "a Fixed text does not parse back");
    return;
  }
  const long double shownStep = std::max(std::pow(10.0L, -format.digits), magnitude * std::pow(10.0L, 1 - format.precision));
  fuzz::Check(std::fabs(*parsed - value) <= shownStep * 0.5L * 1.0001L,
              "a Fixed text is further from the value than its rounding allows");
  fuzz::Check(text.starts_with('-') == (*parsed < 0), "a Fixed text has the wrong sign");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const long double value = FromPattern(input.TakeArray<10>());
  const char separator = fuzz::SeparatorFrom(input.TakeByte());
  const long double canonical = Canonical(value);

  for (const Format& format : kFormats) {
    const std::string text = platform::FormatFixed(value, format.precision, format.digits, separator);
    fuzz::Check(WellFormed(text, format.digits, separator), "a Fixed text is malformed");
    // What is shown depends on the value, not on how it is encoded.
    fuzz::Check(text == platform::FormatFixed(canonical, format.precision, format.digits, separator),
                "an encoding of a value shows differently from the value");
    const char other = separator == '.' ? ',' : '.';
    fuzz::Check(fuzz::WithSeparator(text, separator, other) ==
                    platform::FormatFixed(value, format.precision, format.digits, other),
                "Fixed texts differ between separators");
    if (std::isfinite(canonical)) CheckReadsBack(text, canonical, format, separator);
  }
  return 0;
}
