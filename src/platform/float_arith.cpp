#include "float_arith.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace platform {

FloatError FloatError::Invalid() { return FloatError("Invalid floating point operation"); }
FloatError FloatError::DivisionByZero() { return FloatError("Floating point division by zero"); }
FloatError FloatError::Overflow() { return FloatError("Floating point overflow"); }

namespace {

constexpr std::uint32_t kSingleExponentMask = 0x7F80'0000;
constexpr std::uint32_t kSingleMantissaMask = 0x007F'FFFF;
constexpr std::uint32_t kSingleQuietBit = 0x0040'0000;

// Decided on the bits: loading a signalling NaN into an x87 register would
// already quiet it and raise the invalid flag.
bool IsSignallingNaN(std::uint32_t bits) {
  return (bits & kSingleExponentMask) == kSingleExponentMask &&
         (bits & kSingleMantissaMask) != 0 && (bits & kSingleQuietBit) == 0;
}

// Smallest magnitude that rounds to infinity in a format with `digits`
// significand bits: the largest finite value plus half its ulp, that is
// (2 - 2^-digits) * 2^(maxExponent - 1). At that midpoint the tie goes to the
// even neighbour, which is infinity. Exact in the extended format.
constexpr long double OverflowThreshold(int digits, int maxExponent) {
  long double halfUlp = 1;
  for (int i = 0; i < digits; ++i) halfUlp /= 2;
  long double scale = 1;
  for (int i = 1; i < maxExponent; ++i) scale *= 2;
  return (2 - halfUlp) * scale;
}

template <typename T>
constexpr long double kOverflowThreshold =
    OverflowThreshold(std::numeric_limits<T>::digits, std::numeric_limits<T>::max_exponent);

// Checked before converting, so that no out-of-range conversion is ever performed.
void CheckNarrowing(long double value, long double threshold) {
  if (std::isfinite(value) && std::fabs(value) >= threshold) throw FloatError::Overflow();
}

// A result is infinite only through overflow when both operands were finite.
long double CheckOverflow(long double result, long double a, long double b) {
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) throw FloatError::Overflow();
  return result;
}

}  // namespace

long double WidenSingle(float value) {
  if (IsSignallingNaN(std::bit_cast<std::uint32_t>(value))) throw FloatError::Invalid();
  return value;
}

long double WidenSingleForDisplay(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (IsSignallingNaN(bits)) return std::bit_cast<float>(bits | kSingleQuietBit);
  return value;
}

float ToSingle(long double value) {
  CheckNarrowing(value, kOverflowThreshold<float>);
  return static_cast<float>(value);
}

double ToDouble(long double value) {
  CheckNarrowing(value, kOverflowThreshold<double>);
  return static_cast<double>(value);
}

long double Add(long double a, long double b) {
  if (std::isinf(a) && std::isinf(b) && std::signbit(a) != std::signbit(b)) {
    throw FloatError::Invalid();
  }
  return CheckOverflow(a + b, a, b);
}

long double Multiply(long double a, long double b) {
  if ((a == 0 && std::isinf(b)) || (std::isinf(a) && b == 0)) throw FloatError::Invalid();
  return CheckOverflow(a * b, a, b);
}

long double Divide(long double a, long double b) {
  if ((a == 0 && b == 0) || (std::isinf(a) && std::isinf(b))) throw FloatError::Invalid();
  if (b == 0 && std::isfinite(a)) throw FloatError::DivisionByZero();
  return CheckOverflow(a / b, a, b);
}

}  // namespace platform
