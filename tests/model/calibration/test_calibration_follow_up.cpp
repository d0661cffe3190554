// Where the check after a calibration stands, from "Cal Calc" through its
// write and the polls that bring its readings, and the line that says so.

#include "model/calibration/calibration_follow_up.h"

#include <gtest/gtest.h>

#include "model/calibration/check_progress_text.h"
#include "protocol/byte_fields.h"

namespace {

using model::CheckStage;
using protocol::TStatusBlock;

const model::StackVoltages kMeter{3.3, 6.6, 9.9, 13.2};
const model::FactorRowTexts kCalculated{"5.0100", "4.0100", "3.0100", "2.0100"};
const model::FactorRowTexts kOther{"5.0000", "4.0000", "3.0000", "2.0000"};

// A block whose stacks read the meter's values, plus `errorVolts` on the battery.
TStatusBlock Reading(double errorVolts = 0) {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, 3.3f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, 3.3f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, 3.3f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, static_cast<float>(13.2 + errorVolts));
  return b;
}

// "Cal Calc", its write verified, and the poll that asks for the first block after it.
struct Calibrated {
  Calibrated() {
    followUp.Calculated(kMeter, kCalculated);
    followUp.Sending(kCalculated);
    followUp.WriteEnded(true);
    followUp.Requested();
  }
  void Polls(int count, double errorVolts = 0) {
    for (int i = 0; i < count; ++i) {
      followUp.Fetched(Reading(errorVolts));
      followUp.Requested();
    }
  }
  std::string Line() const { return model::CheckProgressLine(followUp.Progress()); }
  model::CalibrationFollowUp followUp;
};

TEST(CheckProgress, CountsItsReadingsThenSaysHowItEnded) {
  model::CalibrationFollowUp none;
  EXPECT_EQ(none.Progress().stage, CheckStage::None);
  EXPECT_EQ(model::CheckProgressLine(none.Progress()), "");

  Calibrated passing;
  EXPECT_EQ(passing.Line(), "Calibration check running: 0 of 10");
  passing.Polls(9);
  EXPECT_EQ(passing.Line(), "Calibration check running: 9 of 10");
  passing.Polls(1);
  EXPECT_EQ(passing.followUp.Progress().stage, CheckStage::Passed);
  EXPECT_EQ(passing.Line(), "Calibration check passed");
  const std::string detail = model::CheckProgressDetail(passing.followUp.Progress());
  EXPECT_EQ(detail, model::CheckSummary(*passing.followUp.Progress().result));
  EXPECT_TRUE(detail.ends_with(", within 5 mV")) << detail;

  Calibrated failing;
  failing.Polls(10, 0.012);
  EXPECT_EQ(failing.followUp.Progress().stage, CheckStage::Failed);
  EXPECT_EQ(failing.Line(), "Calibration check failed: battery off");
}

TEST(CheckProgress, NoRepliesEndItOnlyAfterTenPollsInARow) {
  Calibrated check;
  check.Polls(2);
  for (int i = 0; i < 9; ++i) check.followUp.Missed();
  check.Polls(1);  // a reply starts the count again
  for (std::size_t i = 1; i < model::kCheckMissedPollsAllowed; ++i) check.followUp.Missed();
  EXPECT_EQ(check.Line(), "Calibration check running: 3 of 10");
  check.followUp.Missed();
  EXPECT_EQ(check.followUp.Progress().stage, CheckStage::CouldNotRun);
  EXPECT_EQ(check.Line(), "Calibration check could not run: no status reply for 10 polls");
  EXPECT_FALSE(check.followUp.Checking());
  // Later replies bring no result to a check that gave up.
  check.Polls(12);
  EXPECT_EQ(check.followUp.Progress().stage, CheckStage::CouldNotRun);

  // Polls before the first block asked for after the write do not count.
  model::CalibrationFollowUp early;
  early.Calculated(kMeter, kCalculated);
  early.Sending(kCalculated);
  early.WriteEnded(true);
  for (int i = 0; i < 20; ++i) early.Missed();
  EXPECT_EQ(early.Progress().stage, CheckStage::Running);
}

TEST(CheckProgress, AWriteThatFailsOrComesBeforeTheEndStopsIt) {
  model::CalibrationFollowUp unverified;
  unverified.Calculated(kMeter, kCalculated);
  unverified.Sending(kCalculated);
  unverified.WriteEnded(false);
  EXPECT_EQ(model::CheckProgressLine(unverified.Progress()),
            "Calibration check could not run: the new factors were not written and verified");

  Calibrated interrupted;
  interrupted.Polls(4);
  interrupted.followUp.Sending(kCalculated);
  EXPECT_EQ(interrupted.Line(), "Calibration check could not run: settings written again before it ended");
  interrupted.followUp.WriteEnded(true);
  EXPECT_EQ(interrupted.followUp.Progress().stage, CheckStage::CouldNotRun) << "the same factors are no new check";

  // A write of factors that are no calculation's, with no check before it, says nothing.
  model::CalibrationFollowUp typed;
  typed.Sending(kOther);
  typed.WriteEnded(false);
  EXPECT_EQ(typed.Progress().stage, CheckStage::None);
}

TEST(CheckProgress, AResultStaysWhileTheControllerHoldsItsFactors) {
  Calibrated check;
  check.Polls(10);
  ASSERT_EQ(check.followUp.Progress().stage, CheckStage::Passed);
  // Other rows written: the factors checked are sent again unchanged.
  check.followUp.Sending(kCalculated);
  check.followUp.WriteEnded(true);
  EXPECT_EQ(check.followUp.Progress().stage, CheckStage::Passed);
  // Factors written over: the result is about factors the controller no longer holds.
  check.followUp.Sending(kOther);
  EXPECT_EQ(check.followUp.Progress().stage, CheckStage::None);
  EXPECT_EQ(check.Line(), "");
}

}  // namespace
