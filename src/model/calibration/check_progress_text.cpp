/*
 * Turns a CheckProgress into status text, choosing by its stage and keeping nothing between calls.
 * The line for a failed check names the quantities and their verdicts without figures; the detail
 * passes a finished result to CheckSummary and falls back to the line when there is none.
 */
#include "model/calibration/check_progress_text.h"

namespace model {
namespace {

// "cells 1-2 off, battery unstable": the quantities that failed, by name.
std::string FailedQuantities(const CheckResult& result) {
  std::string text;
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    const CheckVerdict verdict = result.quantities[k].verdict;
    if (verdict == CheckVerdict::Pass) continue;
    text += (text.empty() ? "" : ", ") + std::string(kCheckQuantityNames[k]) + " " + VerdictName(verdict);
  }
  return text;
}

}  // namespace

std::string CheckProgressLine(const CheckProgress& progress) {
  switch (progress.stage) {
    case CheckStage::None:
      return {};
    case CheckStage::Running:
      return "Calibration check running: " + std::to_string(progress.taken) + " of " +
             std::to_string(progress.wanted);
    case CheckStage::Passed:
      return "Calibration check passed";
    case CheckStage::Failed:
      // The result is optional, so a Failed stage without one ends after the colon instead of
      // dereferencing an empty optional.
      return "Calibration check failed: " + (progress.result ? FailedQuantities(*progress.result) : std::string());
    case CheckStage::CouldNotRun:
      return "Calibration check could not run: " + progress.reason;
  }
  return {};
}

std::string CheckProgressDetail(const CheckProgress& progress) {
  if (progress.result && (progress.stage == CheckStage::Passed || progress.stage == CheckStage::Failed)) {
    return CheckSummary(*progress.result);
  }
  return CheckProgressLine(progress);
}

}  // namespace model
