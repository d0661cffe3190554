#pragma once
// Extended-precision arithmetic with the three floating-point errors the
// program reports: invalid operation, division by zero and overflow.
// Underflow, denormal operands and inexact results pass silently.

#include <limits>
#include <stdexcept>

namespace platform {

// All real arithmetic runs in the x87 80-bit format (64-bit significand);
// a build where long double is anything else would compute differently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format (64-bit significand)");

class FloatError : public std::runtime_error {
 public:
  static FloatError Invalid();         // "Invalid floating point operation"
  static FloatError DivisionByZero();  // "Floating point division by zero"
  static FloatError Overflow();        // "Floating point overflow"

 private:
  using std::runtime_error::runtime_error;
};

// Exact widening of a Single. A signalling NaN throws FloatError::Invalid().
long double WidenSingle(float value);
// Exact widening for display: a signalling NaN becomes a quiet NaN, never throws.
long double WidenSingleForDisplay(float value);

// Nearest Single / double. A finite value that rounds beyond the target's
// range throws FloatError::Overflow(); NaNs and infinities pass unchanged.
float ToSingle(long double value);
double ToDouble(long double value);

// IEEE 754 operations rounded to nearest. Invalid operations (inf - inf,
// 0 * inf, 0 / 0, inf / inf) throw Invalid, a finite non-zero value divided by
// zero throws DivisionByZero, finite operands with an infinite result throw
// Overflow. Quiet NaN and infinite operands otherwise pass without an error.
long double Add(long double a, long double b);
long double Divide(long double a, long double b);
long double Multiply(long double a, long double b);

}  // namespace platform
