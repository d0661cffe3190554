#pragma once
// The check after a calibration in the window. "Cal Calc" notes the meter
// values and the factor texts it put into rows 8 to 11; a "Write Settings"
// that sends those very texts and is verified starts the check; the polls
// that run anyway then bring its samples, each from a status request made
// after the write. No transaction of its own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/calibration/calibration_check.h"
#include "protocol/status_block.h"

namespace model {

// Rows 8 to 11: the factors of cells 4 to 1.
using FactorRowTexts = std::array<std::string, 4>;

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
  // The poll asked for the next block.
  void Requested();

  bool Checking() const { return check_.has_value(); }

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
};

}  // namespace model
