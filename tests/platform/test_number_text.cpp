#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

#include "float_arith.h"

namespace platform {
namespace {

constexpr auto kInf = std::numeric_limits<long double>::infinity();
constexpr auto kNaN = std::numeric_limits<long double>::quiet_NaN();

long double SingleBits(std::uint32_t bits) { return WidenSingle(std::bit_cast<float>(bits)); }

struct FixedCase {
  long double value;
  int precision;
  int digits;
  char separator;
  std::string expected;
};

TEST(FormatFixed, WritesTheRoundedValue) {
  const FixedCase cases[] = {
      // Examples of the display conventions.
      {3.3f, 5, 2, '.', "3.30"},
      {1234.56f, 5, 2, '.', "1234.60"},  // four integer digits keep one decimal
      {12345678, 7, 4, '.', "1.234568E0007"},
      {-0.00001L, 7, 4, '.', "0.0000"},
      {-0.00005L, 7, 4, '.', "-0.0001"},
      {3.6f, 7, 4, '.', "3.6000"},
      {0.05f, 7, 4, '.', "0.0500"},
      {1234.56789L, 7, 4, '.', "1234.5680"},
      {1234567, 7, 4, '.', "1234567.0000"},
      // Exact ties round away from zero; just below a tie at 18 digits rounds down.
      {0.125L, 5, 2, '.', "0.13"},
      {-0.125L, 5, 2, '.', "-0.13"},
      {0.124999999999999990L, 5, 2, '.', "0.12"},
      {1234.25L, 5, 2, '.', "1234.30"},
      {1234.2499999999999L, 5, 2, '.', "1234.20"},
      // Below the tie exactly, but the 18-digit expansion is the tie.
      {std::nextafter(0.125L, 0.0L), 5, 2, '.', "0.13"},
      {std::nextafter(1234.25L, 0.0L), 5, 2, '.', "1234.30"},
      {2.675L, 5, 2, '.', "2.68"},        // 2.67499999999999999996 exactly
      {0.00125L, 7, 4, '.', "0.0013"},    // 0.00124999999999999999997 exactly
      // A carry adds an integer digit, and may push the value into the E form.
      {9.99999L, 5, 2, '.', "10.00"},
      {99999.5L, 5, 2, '.', "1E05"},
      {9999999.5L, 7, 4, '.', "1E0007"},
      {-123456, 5, 2, '.', "-1.2346E05"},
      {1e4000L, 7, 4, '.', "1E4000"},
      // Zero and values that round to it carry no minus sign.
      {0.0L, 5, 2, '.', "0.00"},
      {-0.0L, 7, 4, '.', "0.0000"},
      {-0.004L, 5, 2, '.', "0.00"},
      {std::numeric_limits<long double>::denorm_min(), 7, 4, '.', "0.0000"},
      // Single bit patterns: subnormals and the largest finite value.
      {SingleBits(0x0000'0001), 7, 4, '.', "0.0000"},
      {SingleBits(0x8000'0001), 5, 2, '.', "0.00"},
      {SingleBits(0x007F'FFFF), 7, 4, '.', "0.0000"},
      {SingleBits(0x7F7F'FFFF), 7, 4, '.', "3.402823E0038"},
      {SingleBits(0xFF7F'FFFF), 5, 2, '.', "-3.4028E38"},
      // Non-finite values.
      {kInf, 7, 4, '.', "INF"},
      {-kInf, 5, 2, ',', "-INF"},
      {kNaN, 7, 4, '.', "NAN"},
      {-kNaN, 5, 2, '.', "NAN"},
      // The separator is the one given, in both forms.
      {3.3f, 5, 2, ',', "3,30"},
      {12345678, 7, 4, ',', "1,234568E0007"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits, c.separator), c.expected)
        << "value " << static_cast<double>(c.value) << " Fixed(" << c.precision << ", "
        << c.digits << ")";
  }
}

struct NumberCase {
  std::string text;
  char separator;
  std::optional<long double> expected;
};

TEST(ParseNumber, ReadsWholeTextsOnly) {
  const auto none = std::nullopt;
  const NumberCase cases[] = {
      {"1.5", '.', 1.5L},
      {"   -2.5E-3  ", '.', -2.5E-3L},
      {"+7", '.', 7.0L},
      {"3.6", '.', 3.6L},  // correctly rounded in extended precision
      {"0.1000000000000000000000000000001", '.', 0.1L},
      {"1.", '.', 1.0L},
      {".5", '.', 0.5L},
      {".", '.', 0.0L},
      {"-.", '.', -0.0L},
      {"1e", '.', 1.0L},
      {"1E+", '.', 1.0L},
      {"1e-", '.', 1.0L},
      {"2e+3", '.', 2000.0L},
      {"1,5", ',', 1.5L},
      {"1.18973149535723176502e4932", '.', std::numeric_limits<long double>::max()},
      {"1e-4950", '.', 1e-4950L},  // subnormal: underflow passes
      {"1e-5000", '.', 0.0L},
      {"", '.', none},
      {"   ", '.', none},
      {"+", '.', none},
      {"-", '.', none},
      {"e5", '.', none},
      {".e5", '.', 0.0L},
      {"\t1", '.', none},
      {"1\t", '.', none},
      {"1 000", '.', none},
      {"1,000.5", '.', none},  // thousands separator
      {"1,5", '.', none},      // the other separator
      {"1.5", ',', none},
      {"1..5", '.', none},
      {"1e5.0", '.', none},
      {"1e+-5", '.', none},
      {"- 1", '.', none},
      {"+-1", '.', none},
      {"0x10", '.', none},
      {"inf", '.', none},
      {"nan", '.', none},
      {"12abc", '.', none},
      {"1e5000", '.', none},
      {"-1e5000", '.', none},
      {"1.2e4932", '.', none},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseNumber(c.text, c.separator);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (parsed) {
      EXPECT_EQ(*parsed, *c.expected) << '"' << c.text << '"';
      EXPECT_EQ(std::signbit(*parsed), std::signbit(*c.expected)) << '"' << c.text << '"';
    }
  }
}

// Qt sets the process locale from the environment; a locale whose decimal
// point is a comma must not change how "1.5" reads or how 3.3 is written.
TEST(NumberText, IgnoresTheProcessLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // The German locale by its Linux name, or by either of its Windows names.
  bool german = false;
  for (const char* name : {"de_DE.UTF-8", "de-DE", "German_Germany.1252"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      german = true;
      break;
    }
  }
  if (!german) GTEST_SKIP() << "no German locale is installed";
  const auto parsed = ParseNumber("1.5", '.');
  const auto text = FormatFixed(3.3f, 5, 2, '.');
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(parsed, 1.5L);
  EXPECT_EQ(text, "3.30");
}

struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> expected;
};

TEST(ParseInteger, ReadsDecimalAndHexadecimal) {
  const auto none = std::nullopt;
  const IntegerCase cases[] = {
      {"2147483647", 2147483647},
      {"2147483648", none},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", none},
      {"99999999999999999999", none},
      {"+12", 12},
      {"00012", 12},
      {" 12", 12},
      {"12 ", none},
      {"\t12", none},
      {"1.0", none},
      {"1e3", none},
      {"", none},
      {"  ", none},
      {"-", none},
      {"- 1", none},
      {"$FF", 255},
      {"x1f", 31},
      {"X1F", 31},
      {"0x7FFFFFFF", 2147483647},
      {"0X10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"-$1", -1},
      {"-0x80000000", std::numeric_limits<std::int32_t>::min()},
      {"$000000001", 1},  // leading zeros are not significant
      {"$123456789", none},
      {"$", none},
      {"0x", none},
      {"$G", none},
      {"$-1", none},
      {"0x$1", none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(FormatInteger, WritesPlainDecimal) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(65535), "65535");
  EXPECT_EQ(FormatInteger(-128), "-128");
  EXPECT_EQ(FormatInteger(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace platform
