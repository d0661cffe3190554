// The calibration arithmetic: factors, defaults and the three arithmetic errors.

#include "model/calibration/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/number_text.h"

namespace {

using protocol::TStatusBlock;

// Arguments run from the battery down to cell 1, like the factors and the measured texts. The cell
// values are single cells, not stacks; the calculation adds them up. Cell 4 keeps what a new block
// holds.
TStatusBlock Readings(float battery, float cell3, float cell2, float cell1) {
  TStatusBlock s;
  protocol::WriteSingle(s.bytes, TStatusBlock::kBatteryVoltage, battery);
  protocol::WriteSingle(s.bytes, TStatusBlock::kCell3Voltage, cell3);
  protocol::WriteSingle(s.bytes, TStatusBlock::kCell2Voltage, cell2);
  protocol::WriteSingle(s.bytes, TStatusBlock::kCell1Voltage, cell1);
  return s;
}

const std::array<std::string, 4> kDefaults{"13.2", "9.9", "6.6", "3.3"};
// Cells 1 to 3 add up to 9.75 V, cells 1 and 2 to 6.55 V. A factor is measured / reading × held
// factor, so with kDefaults and the start factors 5, 4, 3 and 2 the first is 13.2 / 13 × 5 =
// 5.0769 and the second 9.9 / 9.75 × 4 = 4.0615.
const TStatusBlock kExample = Readings(13.0f, 3.2f, 3.3f, 3.25f);
const float kInf = std::numeric_limits<float>::infinity();

// Four decimals hide differences in the last bits of a Single, so equal text does not prove equal
// factors.
std::array<std::string, 4> Shown(const model::FudgeFactors& f, char separator = '.') {
  auto fixed = [separator](float v) { return platform::FormatFixed(v, 7, 4, separator); };
  return {fixed(f.factor4), fixed(f.factor3), fixed(f.factor2), fixed(f.factor1)};
}

// An error does not blank the rows: from the failing one on they hold the start factors, so `rows`
// is filled in for error cases too.
struct CalcCase {
  const char* name;
  TStatusBlock status;
  std::array<std::string, 4> measured;
  char separator;
  std::array<std::string, 4> rows;  // rows 8 to 11 as Fixed(7, 4) shows them
  std::optional<std::string> error;
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const CalcCase& c, std::ostream* os) { *os << c.name; }

class CalibrationTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalibrationTest, FactorsAndError) {
  const auto& c = GetParam();
  const model::FudgeFactors f = model::CalculateFudgeFactors(c.status, c.measured, c.separator);
  EXPECT_EQ(Shown(f, c.separator), c.rows);
  EXPECT_EQ(f.error, c.error);
}

// A controller that holds its start factors gives exactly the same results
// from the overload that takes the held factors.
TEST_P(CalibrationTest, HeldStartFactorsGiveTheSameResult) {
  const auto& c = GetParam();
  const model::FudgeFactors f = model::CalculateFudgeFactors(c.status, c.measured, c.separator, model::kStartFudgeFactors);
  EXPECT_EQ(Shown(f, c.separator), c.rows);
  EXPECT_EQ(f.error, c.error);
}

TStatusBlock WithSignallingNanCell2() {
  TStatusBlock s = kExample;
  // All exponent bits set, the top mantissa bit clear and the rest not zero make a signalling NaN.
  // The raw bits are written because passing such a value through a float can turn it quiet on
  // some processors, and a quiet NaN gives a NAN row without an error.
  protocol::WriteU32(s.bytes, TStatusBlock::kCell2Voltage, 0x7F800001u);
  return s;
}

// The moment of an error decides what the rows show. With only cell 1 at zero, three factors are
// done (9.9 / 6.5 × 4 = 6.0923) before 3.3 / 0 stops the last. A 1e400 in the last row or a
// signalling NaN in cell 2 leaves even the first factor at 5, though its own inputs are good. 1e39
// fits a double, but 1e39 / 13 × 5 is about 3.8e38, above the largest Single, 3.4e38. Text that
// does not parse counts as the default of its row, so an empty battery text still gives 5.0769.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrationTest,
    ::testing::Values(
        CalcCase{"Example", kExample, kDefaults, '.', {"5.0769", "4.0615", "3.0229", "2.0308"}, std::nullopt},
        CalcCase{"NoStatusYet", TStatusBlock{}, kDefaults, '.', {"5.0000", "4.0000", "3.0000", "2.0000"},
                 "Floating point division by zero"},
        CalcCase{"Cell1ZeroOnly", Readings(13.0f, 3.2f, 3.3f, 0.0f), kDefaults, '.',
                 {"5.0769", "6.0923", "6.0000", "2.0000"}, "Floating point division by zero"},
        CalcCase{"ZeroOverZero", TStatusBlock{}, {"0", "9.9", "6.6", "3.3"}, '.',
                 {"5.0000", "4.0000", "3.0000", "2.0000"}, "Invalid floating point operation"},
        CalcCase{"FactorBeyondASingle", Readings(13.0f, 3.2f, 3.3f, 3.25f), {"1e39", "9.9", "6.6", "3.3"}, '.',
                 {"5.0000", "4.0000", "3.0000", "2.0000"}, "Floating point overflow"},
        CalcCase{"MeasuredBeyondADoubleInTheLastRow", kExample, {"13.2", "9.9", "6.6", "1e400"}, '.',
                 {"5.0000", "4.0000", "3.0000", "2.0000"}, "Floating point overflow"},
        CalcCase{"CommaLocaleTakesTheDefaults", kExample, kDefaults, ',', {"5,0769", "4,0615", "3,0229", "2,0308"},
                 std::nullopt},
        CalcCase{"CommaLocaleParsesCommaText", kExample, {"26,4", "9,9", "6,6", "3,3"}, ',',
                 {"10,1538", "4,0615", "3,0229", "2,0308"}, std::nullopt},
        CalcCase{"UnparsableTextGivesTheDefault", kExample, {"", "volts", "6.6.", "-"}, '.',
                 {"5.0769", "4.0615", "3.0229", "2.0308"}, std::nullopt},
        CalcCase{"NegativeMeasuredValue", kExample, {"-13.0", "9.9", "6.6", "3.3"}, '.',
                 {"-5.0000", "4.0615", "3.0229", "2.0308"}, std::nullopt},
        CalcCase{"InfiniteDivisorGivesZero", Readings(kInf, 3.2f, 3.3f, 3.25f), kDefaults, '.',
                 {"0.0000", "4.0615", "3.0229", "2.0308"}, std::nullopt},
        CalcCase{"QuietNanGivesNan", Readings(std::numeric_limits<float>::quiet_NaN(), 3.2f, 3.3f, 3.25f),
                 kDefaults, '.', {"NAN", "4.0615", "3.0229", "2.0308"}, std::nullopt},
        CalcCase{"SignallingNanRaises", WithSignallingNanCell2(), kDefaults, '.',
                 {"5.0000", "4.0000", "3.0000", "2.0000"}, "Invalid floating point operation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calibration, HugeMeasuredValueRaisesBeforeAnyFactorInEveryRow) {
  for (std::size_t row = 0; row < 4; ++row) {
    // A fresh copy each round keeps the other three texts good. 1e400 is above the largest double,
    // about 1.8e308, and in the last row it must still stop the first factor.
    auto measured = kDefaults;
    measured[row] = "1e400";
    const model::FudgeFactors f = model::CalculateFudgeFactors(kExample, measured, '.');
    EXPECT_EQ(f.error, "Floating point overflow") << row;
    EXPECT_EQ(Shown(f), (std::array<std::string, 4>{"5.0000", "4.0000", "3.0000", "2.0000"})) << row;
  }
}

const model::FudgeFactorSet kCalibrated{5.1f, 4.2f, 3.1f, 2.05f};

// The reading was made with the held factor, so the new factor scales that one.
TEST(Calibration, NewFactorsScaleTheHeldOnes) {
  const model::FudgeFactors f = model::CalculateFudgeFactors(kExample, kDefaults, '.', kCalibrated);
  // 13.2 / 13 × 5.1 = 5.1785; scaling the start factor 5 would give 5.0769.
  EXPECT_EQ(Shown(f), (std::array<std::string, 4>{"5.1785", "4.2646", "3.1237", "2.0815"}));
  EXPECT_FALSE(f.error.has_value());
}

// Measured values equal to the readings: the factors stay what they are.
TEST(Calibration, ReadingsThatAreRightKeepTheHeldFactors) {
  const model::FudgeFactors f = model::CalculateFudgeFactors(Readings(13.2f, 3.3f, 3.3f, 3.3f), kDefaults, '.', kCalibrated);
  // 13.2f is not exactly the double 13.2, so the ratio can miss 1 by a tiny amount; hence a
  // tolerance.
  EXPECT_NEAR(f.factor4, kCalibrated[0], 1e-6);
  EXPECT_NEAR(f.factor3, kCalibrated[1], 1e-6);
  EXPECT_NEAR(f.factor2, kCalibrated[2], 1e-6);
  EXPECT_NEAR(f.factor1, kCalibrated[3], 1e-6);
}

// An error leaves the factors it did not reach as the controller holds them,
// so that writing them does not undo an earlier calibration.
TEST(Calibration, AnErrorKeepsTheHeldFactorsFromTheFailingOneOn) {
  const model::FudgeFactors f = model::CalculateFudgeFactors(Readings(13.0f, 3.2f, 3.3f, 0.0f), kDefaults, '.', kCalibrated);
  EXPECT_EQ(f.error, "Floating point division by zero");
  // 9.9 / 6.5 × 4.2 = 6.3969 and 6.6 / 3.3 × 3.1 = 6.2 are done before 3.3 / 0 fails, so just the
  // last row keeps its held 2.05.
  EXPECT_EQ(Shown(f), (std::array<std::string, 4>{"5.1785", "6.3969", "6.2000", "2.0500"}));
}

// Four different values, so that a swap of two cells shows.
TEST(Calibration, FactorsOfASettingsBlockInCellOrderFourToOne) {
  protocol::TSettingsBlock block;
  block.SetFudgeFactor4(5.5f);
  block.SetFudgeFactor3(4.5f);
  block.SetFudgeFactor2(3.5f);
  block.SetFudgeFactor1(2.5f);
  EXPECT_EQ(model::FudgeFactorsOf(block), (model::FudgeFactorSet{5.5f, 4.5f, 3.5f, 2.5f}));
}

TEST(Calibration, FactorIsRoundedOnceFromExtendedPrecision) {
  const model::FudgeFactors f = model::CalculateFudgeFactors(kExample, kDefaults, '.');
  // 13.2 / 13 × 5 rounded once to the nearest Single.
  const long double exact = static_cast<long double>(13.2) / 13.0L * 5.0L;
  // Compared as a value, not as text: rounding the quotient first and the product again can end on
  // the neighbouring Single.
  EXPECT_EQ(f.factor4, static_cast<float>(exact));
}

}  // namespace
