/*
 * Checks floating-point helpers that throw FloatError where plain C++ arithmetic would quietly
 * return an infinity or NaN. Calls that must fail go through ErrorOf, which turns the exception
 * into its text; other results are compared as values. An infinity or quiet NaN already present in
 * the input is no error by itself, while one newly made by an operation is. Several cases need a
 * long double with more range and precision than a double, such as the 80-bit x87 format: 1e400L
 * and 1e-4000L don't fit a double.
 */
#include "float_arith.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace platform {
namespace {

constexpr auto kInf = std::numeric_limits<long double>::infinity();
constexpr auto kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr auto kMax = std::numeric_limits<long double>::max();

constexpr const char* kInvalid = "Invalid floating point operation";
constexpr const char* kDivisionByZero = "Floating point division by zero";
constexpr const char* kOverflow = "Floating point overflow";

// No float literal spells a signalling NaN, so the special values are built from their bits.
float Single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The error text a call throws, or nullopt when it returns.
template <typename Call>
std::optional<std::string> ErrorOf(Call call) {
  // Only FloatError becomes text; another exception escapes and fails the test. The text is
  // returned as a string of its own, because what() may point into an exception that ends with the
  // handler.
  try {
    call();
  } catch (const FloatError& error) {
    return error.what();
  }
  return std::nullopt;
}

TEST(FloatError, FactoriesCarryTheThreeTexts) {
  EXPECT_STREQ(FloatError::Invalid().what(), kInvalid);
  EXPECT_STREQ(FloatError::DivisionByZero().what(), kDivisionByZero);
  EXPECT_STREQ(FloatError::Overflow().what(), kOverflow);
}

// A NaN is signalling when its top fraction bit, 0x0040'0000, is clear, as in the three patterns
// of the loop. 0x7FC0'0000 has it set and passes. The display variant returns a NaN for the same
// three instead of throwing.
TEST(WidenSingle, IsExactAndRejectsSignallingNaN) {
  // This is the Single nearest to 3.3 written out in full: widening must not tidy it back to 3.3.
  EXPECT_EQ(WidenSingle(Single(0x4053'3333)), 3.2999999523162841796875L);
  EXPECT_EQ(WidenSingle(Single(0x0000'0001)), std::ldexp(1.0L, -149));
  EXPECT_EQ(WidenSingle(Single(0x7F7F'FFFF)), FLT_MAX);
  EXPECT_TRUE(std::isnan(WidenSingle(Single(0x7FC0'0000))));
  EXPECT_EQ(WidenSingle(Single(0xFF80'0000)), -kInf);

  for (const std::uint32_t signalling : {0x7F80'0001u, 0x7FA0'0000u, 0xFFBF'FFFFu}) {
    EXPECT_EQ(ErrorOf([&] { WidenSingle(Single(signalling)); }), kInvalid) << std::hex << signalling;
    EXPECT_TRUE(std::isnan(WidenSingleForDisplay(Single(signalling)))) << std::hex << signalling;
  }
  EXPECT_EQ(WidenSingleForDisplay(Single(0x3F80'0000)), 1.0L);
}

TEST(Narrowing, RoundsToNearestAndRaisesOverflow) {
  // (2 - 2^-24) * 2^127 is the midpoint between the largest Single and 2^128.
  const long double singleMidpoint = std::ldexp(2.0L - std::ldexp(1.0L, -24), 127);
  // One step below the midpoint rounds down to FLT_MAX. The midpoint itself is a tie that goes to
  // the even neighbour, 2^128, which a Single can't hold.
  EXPECT_EQ(ToSingle(std::nextafter(singleMidpoint, 0.0L)), FLT_MAX);
  EXPECT_EQ(ErrorOf([&] { ToSingle(singleMidpoint); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { ToSingle(-1e39L); }), kOverflow);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ToSingle(3.6L)), 0x4066'6666u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ToSingle(0.05L)), 0x3D4C'CCCDu);
  EXPECT_EQ(ToSingle(1e-50L), 0.0f);  // underflow passes
  // An infinity that came in is passed on; only a finite value that is too large overflows.
  EXPECT_EQ(ToSingle(-kInf), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(ToSingle(kNaN)));

  const long double doubleMidpoint = std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023);
  EXPECT_EQ(ToDouble(std::nextafter(doubleMidpoint, 0.0L)), DBL_MAX);
  EXPECT_EQ(ErrorOf([&] { ToDouble(doubleMidpoint); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { ToDouble(1e400L); }), kOverflow);
  EXPECT_EQ(ToDouble(13.2L), 13.2);
  EXPECT_EQ(ToDouble(1e-400L), 0.0);
  EXPECT_EQ(ToDouble(kInf), std::numeric_limits<double>::infinity());
}

struct ArithCase {
  const char* name;
  long double (*op)(long double, long double);
  long double a;
  long double b;
  std::optional<std::string> error;
};

TEST(Arithmetic, RaisesOnlyTheThreeErrors) {
  const auto none = std::nullopt;
  const long double tiny = std::numeric_limits<long double>::denorm_min();
  // An infinite result is an overflow only when the operands were finite: kMax + kMax throws, kInf
  // + kInf does not. Among zero divisors, 1 / 0 is a division by zero, 0 / 0 is invalid and kInf /
  // 0 is simply infinite. A NaN operand takes precedence over these checks, so kNaN / 0 and kNaN *
  // 0 raise nothing.
  const ArithCase cases[] = {
      {"Add", Add, kInf, -kInf, kInvalid},
      {"Add", Add, kMax, kMax, kOverflow},
      {"Add", Add, kInf, kInf, none},
      {"Add", Add, kInf, 1, none},
      {"Add", Add, kNaN, 1, none},
      {"Add", Add, tiny, -tiny, none},
      {"Multiply", Multiply, 0, kInf, kInvalid},
      {"Multiply", Multiply, -kInf, 0, kInvalid},
      {"Multiply", Multiply, kMax, 2, kOverflow},
      {"Multiply", Multiply, 1e-4000L, 1e-4000L, none},  // underflow to zero
      {"Multiply", Multiply, tiny, 0.5L, none},
      {"Multiply", Multiply, kInf, 2, none},
      {"Multiply", Multiply, kNaN, 0, none},
      {"Divide", Divide, 0, 0, kInvalid},
      {"Divide", Divide, kInf, -kInf, kInvalid},
      {"Divide", Divide, 1, 0, kDivisionByZero},
      {"Divide", Divide, -13.2L, -0.0L, kDivisionByZero},
      {"Divide", Divide, kMax, 0.5L, kOverflow},
      {"Divide", Divide, 1e-4000L, 1e4000L, none},  // underflow to zero
      {"Divide", Divide, kInf, 0, none},
      {"Divide", Divide, 1, kInf, none},
      {"Divide", Divide, kNaN, 0, none},
      {"Divide", Divide, 0, kNaN, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { c.op(c.a, c.b); }), c.error)
        << c.name << '(' << static_cast<double>(c.a) << ", " << static_cast<double>(c.b) << ')';
  }
}

TEST(Arithmetic, ComputesInExtendedPrecision) {
  // 1 + 2^-63 is exact with a 64-bit significand and lost in a double.
  EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -63)) - 1.0L, std::ldexp(1.0L, -63));
  // Each step rounds, so the expected side has to divide first and multiply second as well.
  EXPECT_EQ(Multiply(Divide(13.2L, 13.0L), 5.0L), 13.2L / 13.0L * 5.0L);
  EXPECT_EQ(Divide(kInf, 0), kInf);
  EXPECT_EQ(Divide(1, kInf), 0.0L);
}

}  // namespace
}  // namespace platform
