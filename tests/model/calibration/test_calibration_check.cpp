// The check after a calibration: mean error and spread of the samples against
// the meter values, the verdicts, and the one-line summary.

#include "model/calibration/calibration_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/byte_fields.h"

namespace {

using model::CheckVerdict;
using protocol::TStatusBlock;

// A block whose stacks read s1, s2, s3 and battery.
TStatusBlock Stacks(double s1, double s2, double s3, double battery, bool balancing = false) {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, static_cast<float>(s1));
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, static_cast<float>(s2 - s1));
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, static_cast<float>(s3 - s2));
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, static_cast<float>(battery));
  b.bytes[TStatusBlock::kStateFlags] = balancing ? TStatusBlock::kBalancingBit : 0;
  return b;
}

const model::StackVoltages kMeter{3.3, 6.6, 9.9, 13.2};

struct CheckCase {
  const char* name;
  // Added to every quantity of sample i: offsets in mV (per quantity) plus i × step in mV.
  std::array<double, 4> offsetMillivolts;
  std::array<double, 4> stepMillivolts;
  std::array<CheckVerdict, 4> verdicts;
  const char* summary;
};

class CheckVerdicts : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckVerdicts, MeanErrorAndSpreadAgainstTheTolerance) {
  const CheckCase& c = GetParam();
  model::CalibrationCheck check(kMeter);
  for (int i = 0; !check.Complete(); ++i) {
    std::array<double, 4> v{};
    for (std::size_t k = 0; k < 4; ++k) v[k] = kMeter[k] + (c.offsetMillivolts[k] + i * c.stepMillivolts[k]) / 1000.0;
    check.Add(Stacks(v[0], v[1], v[2], v[3]));
  }
  EXPECT_EQ(check.Taken(), model::kDefaultCheckSamples);
  const model::CheckResult result = check.Result();
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(result.quantities[k].verdict, c.verdicts[k]) << k;
  EXPECT_EQ(model::CheckSummary(result), c.summary);
}

constexpr auto P = CheckVerdict::Pass;
constexpr auto O = CheckVerdict::Off;
constexpr auto U = CheckVerdict::Unstable;

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckVerdicts,
    ::testing::Values(
        CheckCase{"exact", {0, 0, 0, 0}, {0, 0, 0, 0}, {P, P, P, P},
                  "Cell 1: +0.0 mV, cells 1-2: +0.0 mV, cells 1-3: +0.0 mV, battery: +0.0 mV, within 5 mV"},
        CheckCase{"small_errors", {-0.4, 1.1, 0.3, -4.9}, {0, 0, 0, 0}, {P, P, P, P},
                  "Cell 1: -0.4 mV, cells 1-2: +1.1 mV, cells 1-3: +0.3 mV, battery: -4.9 mV, within 5 mV"},
        CheckCase{"two_off", {0, 7.2, 0, -12.5}, {0, 0, 0, 0}, {P, O, P, O},
                  "Cell 1: +0.0 mV, cells 1-2: +7.2 mV, cells 1-3: +0.0 mV, battery: -12.5 mV: "
                  "cells 1-2 and battery off by more than 5 mV"},
        // 0.6 mV a sample: the spread of ten samples is 5.4 mV, the mean only 2.7 mV off.
        CheckCase{"moving", {0, 0, 0, 0}, {0.6, 0, 0, 0.6}, {U, P, P, U},
                  "Cell 1: +2.7 mV, cells 1-2: +0.0 mV, cells 1-3: +0.0 mV, battery: +2.7 mV: "
                  "cell 1 and battery unstable (readings spread over 5 mV)"},
        CheckCase{"off_and_moving", {-9, 0, 0, 0}, {0, 0, 0.8, 0}, {O, P, U, P},
                  "Cell 1: -9.0 mV, cells 1-2: +0.0 mV, cells 1-3: +3.6 mV, battery: +0.0 mV: "
                  "cell 1 off by more than 5 mV; cells 1-3 unstable (readings spread over 5 mV)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationCheck, SamplesBeyondTheWantedNumberAreIgnored) {
  model::CalibrationCheck check(kMeter, 2, 1.0);
  check.Add(Stacks(3.3, 6.6, 9.9, 13.2));
  EXPECT_FALSE(check.Complete());
  check.Add(Stacks(3.3, 6.6, 9.9, 13.2));
  check.Add(Stacks(4.0, 7.0, 11.0, 15.0));  // after completion: not taken
  const model::CheckResult result = check.Result();
  EXPECT_EQ(result.samples.size(), 2u);
  EXPECT_TRUE(result.Passed());
  EXPECT_TRUE(model::CheckSummary(result).ends_with(", within 1 mV")) << model::CheckSummary(result);
}

TEST(CalibrationCheck, BalancingIsNamedAndNoReadingsOrNotANumberFail) {
  model::CalibrationCheck balancing(kMeter, 1);
  balancing.Add(Stacks(3.3, 6.6, 9.9, 13.2, true));
  const model::CheckResult seen = balancing.Result();
  EXPECT_TRUE(seen.BalancingSeen());
  EXPECT_TRUE(seen.Passed());  // a balancing cycle alone fails nothing: its movement does

  EXPECT_FALSE(model::CalibrationCheck(kMeter).Result().Passed());  // nothing taken

  model::CalibrationCheck nan(kMeter, 1);
  nan.Add(Stacks(std::numeric_limits<double>::quiet_NaN(), 6.6, 9.9, 13.2));
  const model::CheckResult result = nan.Result();
  EXPECT_EQ(result.quantities[0].verdict, CheckVerdict::Off);
  EXPECT_FALSE(result.Passed());
}

TEST(CalibrationCheck, ReadingsAreTheCalculatorsStacks) {
  // The battery is the controller's own battery voltage, not the sum of its cells.
  TStatusBlock b = Stacks(3.25, 6.55, 9.75, 13.0);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, 9.0f);
  const model::StackVoltages readings = model::StackReadings(b);
  EXPECT_NEAR(readings[1], 6.55, 1e-6);
  EXPECT_NEAR(readings[2], 9.75, 1e-6);
  EXPECT_NEAR(readings[3], 13.0, 1e-6);
}

}  // namespace
