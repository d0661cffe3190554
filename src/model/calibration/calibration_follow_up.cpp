#include "model/calibration/calibration_follow_up.h"

namespace model {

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
  // The controller's factors are about to change: readings from now on no longer tell about the last ones.
  check_.reset();
}

void CalibrationFollowUp::WriteEnded(bool verified) {
  if (verified && sending_) {
    check_.emplace(sending_->meter);
    requestedSinceWrite_ = false;
    // Written: the same factors sent again are no new calibration. A newer
    // "Cal Calc" (pressed during the write) stays for the next write.
    if (calculated_ && calculated_->id == sending_->id) calculated_.reset();
  }
  sending_.reset();
}

std::optional<CheckResult> CalibrationFollowUp::Fetched(const protocol::TStatusBlock& status) {
  if (!check_ || !requestedSinceWrite_) return std::nullopt;
  check_->Add(status);
  if (!check_->Complete()) return std::nullopt;
  const CheckResult result = check_->Result();
  check_.reset();
  return result;
}

void CalibrationFollowUp::Requested() {
  if (check_) requestedSinceWrite_ = true;
}

}  // namespace model
