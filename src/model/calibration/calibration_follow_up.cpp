#include "model/calibration/calibration_follow_up.h"

#include <utility>

namespace model {
namespace {

CheckProgress Ended(std::string reason) {
  CheckProgress progress;
  progress.stage = CheckStage::CouldNotRun;
  progress.reason = std::move(reason);
  return progress;
}

}  // namespace

void CalibrationFollowUp::Calculated(const StackVoltages& meter, const FactorRowTexts& factorRows) {
  calculated_ = Calculation{nextId_++, meter, factorRows};
}

void CalibrationFollowUp::Sending(const FactorRowTexts& factorRows) {
  // Factors typed over, or already written, are not a new calibration.
  if (calculated_ && calculated_->factorRows == factorRows) {
    sending_ = calculated_;
  } else {
    sending_.reset();
  }
  if (check_) {
    progress_ = Ended("settings written again before it ended");
  } else if (progress_.stage != CheckStage::None && factorRows != checkedRows_) {
    // A result about factors the controller is about to lose tells nothing any more.
    progress_ = {};
  }
  // The controller's factors are about to change: readings from now on no longer tell about the last ones.
  check_.reset();
}

void CalibrationFollowUp::WriteEnded(bool verified) {
  if (verified && sending_) {
    check_.emplace(sending_->meter);
    requestedSinceWrite_ = false;
    missedInARow_ = 0;
    checkedRows_ = sending_->factorRows;
    progress_ = {.stage = CheckStage::Running, .taken = 0, .wanted = check_->Wanted(), .result = {}, .reason = {}};
    // Written: the same factors sent again are no new calibration. A newer
    // "Cal Calc" (pressed during the write) stays for the next write.
    if (calculated_ && calculated_->id == sending_->id) calculated_.reset();
  } else if (sending_) {
    checkedRows_ = sending_->factorRows;
    progress_ = Ended("the new factors were not written and verified");
  }
  sending_.reset();
}

std::optional<CheckResult> CalibrationFollowUp::Fetched(const protocol::TStatusBlock& status) {
  if (!check_ || !requestedSinceWrite_) return std::nullopt;
  missedInARow_ = 0;
  check_->Add(status);
  progress_.taken = check_->Taken();
  if (!check_->Complete()) return std::nullopt;
  const CheckResult result = check_->Result();
  check_.reset();
  progress_ = {.stage = result.Passed() ? CheckStage::Passed : CheckStage::Failed,
               .taken = 0,
               .wanted = 0,
               .result = result,
               .reason = {}};
  return result;
}

void CalibrationFollowUp::Missed() {
  if (!check_ || !requestedSinceWrite_) return;
  if (++missedInARow_ < kCheckMissedPollsAllowed) return;
  check_.reset();
  progress_ = Ended("no status reply for " + std::to_string(kCheckMissedPollsAllowed) + " polls");
}

void CalibrationFollowUp::Requested() {
  if (check_) requestedSinceWrite_ = true;
}

}  // namespace model
