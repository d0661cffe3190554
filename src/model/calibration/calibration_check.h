#pragma once
// The check after a calibration: once the new factors are written and
// verified, fresh status blocks are compared with what the meter measured.
// For each of the four quantities (cell 1, cells 1 to 2, cells 1 to 3, the
// battery) the mean reading is set against the meter value; the readings'
// spread tells whether the battery held still while they were taken.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/calibration/stack_readings.h"
#include "protocol/status_block.h"

namespace model {

inline constexpr std::size_t kCheckQuantities = kStackCount;
inline constexpr std::size_t kDefaultCheckSamples = 10;
inline constexpr double kDefaultCheckToleranceMillivolts = 5.0;


// Their names as the check's texts use them; the first starts a sentence.
inline constexpr std::array<const char*, kCheckQuantities> kCheckQuantityNames{"cell 1", "cells 1-2", "cells 1-3",
                                                                              "battery"};

// The meter values of the measured-voltage rows 12 to 15 (#4, the battery,
// first), read as "Cal Calc" reads them, in the meter's order.
StackVoltages MeterValues(const std::array<std::string, kCheckQuantities>& measuredRows, char separator);

enum class CheckVerdict {
  Pass,      // mean within the tolerance of the meter value, spread within it too
  Off,       // mean further from the meter value than the tolerance
  Unstable,  // the readings moved by more than the tolerance: no comparison is possible
};

// "pass", "off" or "unstable".
const char* VerdictName(CheckVerdict verdict);

struct QuantityCheck {
  double meter = 0;             // volts
  double mean = 0;              // volts, of the samples
  double errorMillivolts = 0;   // mean minus meter
  double spreadMillivolts = 0;  // largest minus smallest sample
  CheckVerdict verdict = CheckVerdict::Pass;
};

struct CheckSample {
  StackVoltages readings{};
  bool balancing = false;  // the controller said it was balancing cells
};

struct CheckResult {
  std::array<QuantityCheck, kCheckQuantities> quantities{};
  double toleranceMillivolts = kDefaultCheckToleranceMillivolts;
  std::vector<CheckSample> samples;
  bool Passed() const;
  bool BalancingSeen() const;
};

class CalibrationCheck {
 public:
  // `meter`: volts in the meter's order. `samples` at least 1.
  CalibrationCheck(const StackVoltages& meter, std::size_t samples = kDefaultCheckSamples,
                   double toleranceMillivolts = kDefaultCheckToleranceMillivolts);

  // One status block from a poll made after the write; ignored once complete.
  void Add(const protocol::TStatusBlock& status);
  bool Complete() const { return samples_.size() >= wanted_; }
  std::size_t Taken() const { return samples_.size(); }
  std::size_t Wanted() const { return wanted_; }
  const StackVoltages& Meter() const { return meter_; }

  // The comparison of the samples taken so far (none: every quantity fails as off).
  CheckResult Result() const;

 private:
  StackVoltages meter_;
  std::size_t wanted_;
  double tolerance_;
  std::vector<CheckSample> samples_;
};

// A tolerance as given: "5 mV", "0.5 mV".
std::string ToleranceText(double millivolts);

// "+1.1 mV", "-0.4 mV": a signed error with one decimal.
std::string SignedMillivolts(double millivolts);

// One line: "Cell 1: -0.4 mV, cells 1-2: +1.1 mV, cells 1-3: +0.3 mV, battery: -0.8 mV, within 5 mV"
// when it passed; otherwise the same errors and what failed:
// "..., battery: +12.3 mV: cells 1-3 and battery off by more than 5 mV".
std::string CheckSummary(const CheckResult& result);

// What failed, in words, or empty when it passed: "cells 1-3 off by +7.2 mV;
// battery unstable (readings spread over 6.1 mV)".
std::string CheckFailures(const CheckResult& result);

}  // namespace model
