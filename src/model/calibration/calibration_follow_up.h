#pragma once
// The check after a calibration in the window. "Cal Calc" notes the meter
// values and the factor texts it put into rows 8 to 11; a "Write Settings"
// that sends those very texts and is verified starts the check; the polls
// that run anyway then bring its samples, each from a status request made
// after the write. No transaction of its own. Where the check stands (none,
// taking readings, or how it ended) is kept for the window to show.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/calibration/calibration_check.h"
#include "protocol/status_block.h"

namespace model {

// Rows 8 to 11: the factors of cells 4 to 1.
using FactorRowTexts = std::array<std::string, 4>;

enum class CheckStage {
  None,         // no check since start, or its factors have been written over
  Running,      // taking readings
  Passed,
  Failed,
  CouldNotRun,  // ended without a result; `reason` says why
};

// Polls in a row that bring no whole status block before a running check gives up.
inline constexpr std::size_t kCheckMissedPollsAllowed = 10;

struct CheckProgress {
  CheckStage stage = CheckStage::None;
  std::size_t taken = 0;   // readings so far (Running)
  std::size_t wanted = 0;  // readings it takes (Running)
  std::optional<CheckResult> result;  // Passed and Failed
  std::string reason;                 // CouldNotRun, in words that follow "could not run: "
};

class CalibrationFollowUp {
 public:
  // "Cal Calc" computed the factors now shown in rows 8 to 11 from these meter values.
  void Calculated(const StackVoltages& meter, const FactorRowTexts& factorRows);
  // A write takes rows 8 to 11 as they are now; any check running ends.
  void Sending(const FactorRowTexts& factorRows);
  // The write ended; `verified`: the controller holds what was sent.
  void WriteEnded(bool verified);
  // A poll fetched a whole status block. The check's result, once this was its last sample.
  std::optional<CheckResult> Fetched(const protocol::TStatusBlock& status);
  // A poll brought no whole status block: no reply, another reply, a short one.
  void Missed();
  // The poll asked for the next block.
  void Requested();

  bool Checking() const { return check_.has_value(); }
  const CheckProgress& Progress() const { return progress_; }

 private:
  struct Calculation {
    std::uint64_t id = 0;
    StackVoltages meter{};
    FactorRowTexts factorRows;
  };
  std::uint64_t nextId_ = 1;
  std::optional<Calculation> calculated_;  // the last "Cal Calc" whose factors have not been written
  std::optional<Calculation> sending_;     // what the running write carries, when it carries a calculation
  std::optional<CalibrationCheck> check_;
  bool requestedSinceWrite_ = false;  // a block asked for after the write is on its way
  std::size_t missedInARow_ = 0;      // polls without a whole block while checking
  FactorRowTexts checkedRows_;        // the factors the check in progress is about
  CheckProgress progress_;
};

}  // namespace model
