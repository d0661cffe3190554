#pragma once
// The x87 extended format taken apart by its bits, and the exact decimal
// expansion of its 64-bit significand, computed with integers only: no C
// library formatting, so neither the process locale nor the platform's printf
// can change a digit.

#include <array>
#include <cstdint>

namespace platform {

// A long double as stored: sign, 15-bit biased exponent, and the 64-bit
// significand with its explicit integer bit.
struct ExtendedParts {
  bool negative = false;
  std::uint16_t biasedExponent = 0;
  std::uint64_t significand = 0;
};

ExtendedParts Decompose(long double value);

enum class ExtendedKind { Finite, Infinite, NotANumber };

// Encodings that the FPU refuses as operands (unnormals, pseudo-infinities and
// pseudo-NaNs: an exponent other than zero with the integer bit clear) compare
// unordered like a NaN, so they are NotANumber here too. Denormals and
// pseudo-denormals (exponent zero, integer bit set) are finite values.
ExtendedKind Classify(const ExtendedParts& parts);

inline constexpr int kExpansionDigits = 18;

// A non-negative decimal value: its significant digits as one integer, with
// no trailing zeros, the first digit standing at 10^exponent. No digits
// (count 0) means zero.
struct DecimalDigits {
  std::uint64_t digits = 0;
  int count = 0;
  int exponent = 0;
};

// 10^0 to 10^19, the powers that fit in 64 bits.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    if (&entry != &powers.back()) power *= 10;
  }
  return powers;
}();

// The magnitude of a finite value rounded to 18 significant digits, to nearest
// with ties to even, from its exact decimal expansion: the digits that
// printf("%.17Le") writes in the default rounding mode.
DecimalDigits ExpandTo18Digits(const ExtendedParts& parts);

}  // namespace platform
