// FormatFixed against its former implementation (fixed_reference.cpp) over
// large tables of values: every kind of 80-bit encoding, the Singles that the
// tables show, values at the rounding boundaries, and random bit patterns.
// Every text must be the same, in each format the program uses and with
// either separator. The integer expansion itself is also checked digit for
// digit against the C library's printf.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extended_decimal.h"
#include "fixed_reference.h"
#include "float_arith.h"
#include "number_text.h"

namespace platform {
namespace {

struct Format {
  int precision;
  int digits;
  char separator;
};
// Fixed(5, 2) in the status table, Fixed(7, 4) in the settings table.
constexpr std::array<Format, 4> kFormats = {{{5, 2, '.'}, {5, 2, ','}, {7, 4, '.'}, {7, 4, ','}}};

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

long double FromBits(bool negative, std::uint16_t biasedExponent, std::uint64_t significand) {
  std::array<unsigned char, sizeof(long double)> bytes{};
  const std::uint16_t signAndExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (biasedExponent & 0x7FFF));
  std::memcpy(bytes.data(), &significand, sizeof significand);
  std::memcpy(bytes.data() + sizeof significand, &signAndExponent, sizeof signAndExponent);
  long double value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::string BitsOf(long double value) {
  const ExtendedParts parts = Decompose(value);
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%c%04X:%016llX", parts.negative ? '-' : '+', parts.biasedExponent,
                static_cast<unsigned long long>(parts.significand));
  return text.data();
}

// Compares every value in every format; stops reporting after a few mismatches.
void ExpectSameAsReference(const std::vector<long double>& values) {
  int mismatches = 0;
  for (const long double value : values) {
    for (const Format& f : kFormats) {
      const std::string expected = reference::FormatFixed(value, f.precision, f.digits, f.separator);
      const std::string actual = FormatFixed(value, f.precision, f.digits, f.separator);
      if (actual == expected) continue;
      ADD_FAILURE() << "bits " << BitsOf(value) << " Fixed(" << f.precision << ", " << f.digits << ") separator '"
                    << f.separator << "': \"" << actual << "\", was \"" << expected << "\"";
      if (++mismatches == 10) return;
    }
  }
}

class FormatFixedTable : public ::testing::Test {
 protected:
  std::mt19937_64 random_{20261216};
  std::uint64_t Bits() { return random_(); }
  bool Coin() { return (random_() & 1) != 0; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
};

TEST_F(FormatFixedTable, EveryKindOfEncoding) {
  std::vector<long double> values;
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t fraction = Bits() & ~kIntegerBit;
    const auto exponent = static_cast<std::uint16_t>(Between(1, 0x7FFE));
    values.push_back(FromBits(Coin(), 0, fraction));                        // denormal
    values.push_back(FromBits(Coin(), 0, fraction | kIntegerBit));          // pseudo-denormal
    values.push_back(FromBits(Coin(), exponent, fraction));                 // unnormal
    values.push_back(FromBits(Coin(), exponent, fraction | kIntegerBit));   // normal
    values.push_back(FromBits(Coin(), 0x7FFF, fraction));                   // pseudo-NaN, pseudo-infinity
    values.push_back(FromBits(Coin(), 0x7FFF, fraction | kIntegerBit));     // NaN (or infinity)
  }
  for (const bool negative : {false, true}) {
    values.push_back(FromBits(negative, 0, 0));                 // zero
    values.push_back(FromBits(negative, 0x7FFF, kIntegerBit));  // infinity
    values.push_back(FromBits(negative, 0x7FFF, 0));            // pseudo-infinity
    values.push_back(FromBits(negative, 0x3FFF, 0));            // unnormal zero
    values.push_back(FromBits(negative, 0, 1));                 // the smallest denormal
    values.push_back(FromBits(negative, 0, ~std::uint64_t{0}));  // the largest pseudo-denormal
    values.push_back(FromBits(negative, 0x7FFE, ~std::uint64_t{0}));  // the largest finite value
  }
  ExpectSameAsReference(values);
}

TEST_F(FormatFixedTable, RandomBitPatterns) {
  std::vector<long double> values;
  for (int i = 0; i < 3000; ++i) {
    values.push_back(FromBits(Coin(), static_cast<std::uint16_t>(Bits()), Bits()));
  }
  ExpectSameAsReference(values);
}

// Magnitudes from 2^-72 to 2^72: every place that the two formats can show.
TEST_F(FormatFixedTable, ValuesInTheShownRange) {
  std::vector<long double> values;
  for (int i = 0; i < 60000; ++i) {
    const auto exponent = static_cast<std::uint16_t>(0x3FFF + Between(-72, 72));
    std::uint64_t significand = Bits() | kIntegerBit;
    if (Coin()) significand &= ~std::uint64_t{0} << Between(0, 62);  // fewer significant bits
    values.push_back(FromBits(Coin(), exponent, significand));
  }
  ExpectSameAsReference(values);
}

// What the status and settings tables format: Singles widened exactly.
TEST_F(FormatFixedTable, WidenedSingles) {
  std::vector<long double> values;
  for (int i = 0; i < 60000; ++i) {
    values.push_back(WidenSingleForDisplay(std::bit_cast<float>(static_cast<std::uint32_t>(Bits()))));
  }
  // Voltages and factors around their hundredths and ten-thousandths, a few ulps either side.
  for (int hundredths = 0; hundredths < 2000; ++hundredths) {
    float volts = static_cast<float>(hundredths) / 100.0f + 0.005f;
    for (int step = 0; step < 4; ++step) {
      values.push_back(WidenSingleForDisplay(volts));
      values.push_back(WidenSingleForDisplay(-volts));
      volts = std::nextafter(volts, 0.0f);
    }
  }
  ExpectSameAsReference(values);
}

// Decimal ties of the shown places, and the values a few ulps either side.
TEST_F(FormatFixedTable, ValuesAtTheRoundingBoundaries) {
  std::vector<long double> values;
  for (int i = 0; i < 6000; ++i) {
    const int places = Between(1, 6);
    const long long whole = std::uniform_int_distribution<long long>(0, 99'999'999)(random_);
    std::string text = std::to_string(whole / 100) + "." + std::to_string(whole % 100 + 100).substr(1);
    text.resize(text.find('.') + static_cast<std::size_t>(places) + 1, '0');
    text += '5';
    long double tie = ParseNumber(text, '.').value();
    if (Coin()) tie = -tie;
    long double below = tie;
    long double above = tie;
    values.push_back(tie);
    for (int step = 0; step < 3; ++step) {
      below = std::nextafter(below, 0.0L);
      above = std::nextafter(above, 2 * tie);
      values.push_back(below);
      values.push_back(above);
    }
  }
  ExpectSameAsReference(values);
}

// Ties at the 18th significant digit itself, which round to even before the
// shown places round half away from zero: 19-digit integers ending in 5, and
// 18-digit integers and a half. Digits 8 to 17 of 4999999999 make the
// 18-digit rounding decide the seventh digit.
TEST_F(FormatFixedTable, TiesAtTheEighteenthDigit) {
  std::vector<long double> values;
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t leading = std::uniform_int_distribution<std::uint64_t>(1'000'000, 1'799'999)(random_);
    const std::uint64_t middle = Coin() ? 4'999'999'999 : std::uniform_int_distribution<std::uint64_t>(0, 9'999'999'999)(random_);
    const std::uint64_t eighteen = leading * 100'000'000'000 + middle * 10 + static_cast<std::uint64_t>(Between(0, 9));
    values.push_back(static_cast<long double>(eighteen * 10 + 5));                          // 19 digits
    values.push_back(static_cast<long double>(eighteen) + 0.5L);                             // 18 digits and a half
    values.push_back(std::nextafter(static_cast<long double>(eighteen * 10 + 5), 0.0L));
  }
  ExpectSameAsReference(values);
}

// The expansion alone, digit for digit, against printf's "%.17Le" in the C
// locale, over finite patterns of the whole range. Pseudo-denormals are left
// out: the FPU scales them like exponent one, the C library drops their
// integer bit; both are far below anything that Fixed shows.
TEST_F(FormatFixedTable, ExpansionMatchesPrintf) {
  std::vector<long double> values;
  for (int i = 0; i < 400; ++i) {
    values.push_back(FromBits(false, static_cast<std::uint16_t>(Bits() % 0x7FFF), Bits() | kIntegerBit));
    values.push_back(FromBits(false, static_cast<std::uint16_t>(0x3FFF + Between(-200, 200)), Bits() | kIntegerBit));
  }
  for (int i = 0; i < 40; ++i) values.push_back(FromBits(false, 0, Bits() >> Between(1, 63)));  // denormals
  int mismatches = 0;
  for (const long double value : values) {
    std::array<char, 64> printed{};
    std::snprintf(printed.data(), printed.size(), "%.17Le", value);
    const DecimalDigits digits = ExpandTo18Digits(Decompose(value));
    std::string expected(printed.data());
    std::string mantissa = expected.substr(0, 1) + expected.substr(2, 17);
    const int exponent = std::stoi(expected.substr(expected.find('e') + 1));
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    const std::string actual = digits.count > 0 ? std::to_string(digits.digits) : "";
    const bool countRight = static_cast<int>(actual.size()) == digits.count;
    if (actual == mantissa && countRight && (digits.count == 0 || digits.exponent == exponent)) continue;
    ADD_FAILURE() << "bits " << BitsOf(value) << ": " << actual << " e" << digits.exponent << ", printf " << expected;
    if (++mismatches == 10) break;
  }
}

}  // namespace
}  // namespace platform
