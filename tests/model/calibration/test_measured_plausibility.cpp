// Meter readings against the controller's own readings: which are refused,
// and the slip each refusal names.

#include "model/calibration/measured_plausibility.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "protocol/byte_fields.h"

namespace {

using model::LikelyCause;
using model::StackVoltages;

// Cell 1, cells 1 and 2, cells 1 to 3, the battery: 3.3 V a cell.
const StackVoltages kReadings{3.3, 6.6, 9.9, 13.2};
const double kInf = std::numeric_limits<double>::infinity();

// `cause` is compared only when a stack is refused, so the Typo beside an empty `refused` has no
// effect. Stack 0 is cell 1 and stack 3 the battery, the reverse of the order in which factors are
// held.
struct Case {
  const char* name;
  StackVoltages measured;
  StackVoltages readings;
  std::vector<std::size_t> refused;  // the stacks judged implausible
  LikelyCause cause;                 // of the first of them
};
// GoogleTest finds this by argument-dependent lookup; without it a case would print as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlausibilityTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlausibilityTest, RefusedStacksAndTheirCause) {
  const Case& c = GetParam();
  const auto found = model::ImplausibleMeasurements(c.measured, c.readings, model::kDefaultMaxDeviationPercent);
  std::vector<std::size_t> stacks;
  for (const auto& value : found) stacks.push_back(value.stack);
  // The order counts as well: refusals have to come from cell 1 up.
  EXPECT_EQ(stacks, c.refused);
  // front() of an empty vector is undefined, and a case with nothing refused has no cause.
  if (!found.empty()) {
    EXPECT_EQ(found.front().cause, c.cause);
  }
}

// The deviation is relative to the controller's reading: 3.62 against 3.3 is 9.7 % and passes,
// 15.84 against 13.2 is 20 % and does not. The cause takes more than that pair: 13.2 for cell 1
// equals the battery's reading, hence Order, and 3300 / 1000 equals its own reading, hence
// Millivolts. 33 fits neither and stays a Typo. A reading of zero or NaN leaves its stack
// unjudged, but not the others: with cell 1 at zero, 6.6 for stack 1 is refused and matches the
// reading of stack 2.
INSTANTIATE_TEST_SUITE_P(
    MeterReadings, PlausibilityTest,
    ::testing::Values(
        Case{"Exact", kReadings, kReadings, {}, LikelyCause::Typo},
        Case{"ThreePercentOff", {3.399, 6.402, 10.197, 12.804}, kReadings, {}, LikelyCause::Typo},
        Case{"JustWithinTenPercent", {3.62, 5.95, 9.9, 13.2}, kReadings, {}, LikelyCause::Typo},
        Case{"TwentyPercentOff", {3.3, 6.6, 9.9, 15.84}, kReadings, {3}, LikelyCause::Typo},
        Case{"ReversedOrder", {13.2, 9.9, 6.6, 3.3}, kReadings, {0, 1, 2, 3}, LikelyCause::Order},
        Case{"Millivolts", {3300, 6600, 9900, 13200}, kReadings, {0, 1, 2, 3}, LikelyCause::Millivolts},
        Case{"Zero", {0, 6.6, 9.9, 13.2}, kReadings, {0}, LikelyCause::Typo},
        Case{"TooLarge", {3.3, 6.6, 9.9, 1e39}, kReadings, {3}, LikelyCause::Typo},
        Case{"Infinite", {3.3, 6.6, 9.9, kInf}, kReadings, {3}, LikelyCause::Typo},
        Case{"DecimalPointSlip", {33, 6.6, 9.9, 13.2}, kReadings, {0}, LikelyCause::Typo},
        // No status block yet: nothing to compare with, the arithmetic says the rest.
        Case{"NoReadingsYet", {3.3, 6.6, 9.9, 13.2}, {0, 0, 0, 0}, {}, LikelyCause::Typo},
        Case{"CellOneReadsZero", {3.3, 6.6, 9.9, 13.2}, {0, 3.3, 6.6, 13.2}, {1, 2}, LikelyCause::Order},
        Case{"ReadingNotANumber", {3.3, 6.6, 9.9, 13.2},
             {std::numeric_limits<double>::quiet_NaN(), 6.6, 9.9, 13.2}, {}, LikelyCause::Typo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Plausibility, TheLimitCanBeWidened) {
  const StackVoltages measured{3.3, 6.6, 9.9, 15.84};  // the battery 20 % off
  EXPECT_EQ(model::ImplausibleMeasurements(measured, kReadings, 10.0).size(), 1u);
  EXPECT_TRUE(model::ImplausibleMeasurements(measured, kReadings, 25.0).empty());
}

TEST(Plausibility, DescriptionNamesValueReadingAndCause) {
  const auto reversed = model::ImplausibleMeasurements({13.2, 9.9, 6.6, 3.3}, kReadings, 10.0);
  ASSERT_EQ(reversed.size(), 4u);
  // The percentage is (13.2 - 3.3) / 3.3 = 300 %.
  EXPECT_EQ(model::DescribeImplausible(reversed[0], '.'),
            "13.2 V is 300 % off the controller's reading of cell 1, 3.3 V: in the wrong order? "
            "It is near the reading of the battery, 13.2 V");
  const auto millivolts = model::ImplausibleMeasurements({3.3, 6.6, 9.9, 13200}, kReadings, 10.0);
  ASSERT_EQ(millivolts.size(), 1u);
  // The separator shows in 13,2 only, as 13200 is printed without decimals. The deviation is
  // really 99900 %, which the text gives as over 1000 %.
  EXPECT_EQ(model::DescribeImplausible(millivolts[0], ','),
            "13200 V is over 1000 % off the controller's reading of the battery, 13,2 V: in millivolts? "
            "Volts are expected");
  const auto typo = model::ImplausibleMeasurements({3.3, 6.6, 9.9, 15.84}, kReadings, 10.0);
  ASSERT_EQ(typo.size(), 1u);
  EXPECT_EQ(model::DescribeImplausible(typo[0], '.'),
            "15.84 V is 20.0 % off the controller's reading of the battery, 13.2 V: a typo?");
}

TEST(Plausibility, StackReadingsSumTheCellsFromCellOneUp) {
  protocol::TStatusBlock status;
  protocol::WriteSingle(status.bytes, protocol::TStatusBlock::kBatteryVoltage, 13.0f);
  protocol::WriteSingle(status.bytes, protocol::TStatusBlock::kCell4Voltage, 9.0f);  // not read
  protocol::WriteSingle(status.bytes, protocol::TStatusBlock::kCell3Voltage, 3.25f);
  protocol::WriteSingle(status.bytes, protocol::TStatusBlock::kCell2Voltage, 3.5f);
  protocol::WriteSingle(status.bytes, protocol::TStatusBlock::kCell1Voltage, 3.0f);
  // Halves and quarters are exact in binary, so these sums can be compared for equality, which 3.3
  // V cells would not allow. Were the battery the sum of its cells, the last value would be 18.75
  // instead of 13.
  EXPECT_EQ(model::StackReadings(status), (StackVoltages{3.0, 6.5, 9.75, 13.0}));
}

}  // namespace
