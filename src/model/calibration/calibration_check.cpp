/*
 * Judges a calibration by comparing meter voltages with a series of controller readings. Status
 * blocks are collected up to the wanted number, and Result then reduces them to a mean, an error,
 * a spread and a verdict for each quantity. The text functions work only from that result.
 * Voltages are held in volts, while errors, spreads and the tolerance are in millivolts.
 */
#include "model/calibration/calibration_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/settings/cell_values.h"

namespace model {
namespace {

constexpr double kMillivoltsPerVolt = 1000.0;

std::string Millivolts(double millivolts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f mV", millivolts);
  return text;
}

// "a", "a and b", "a, b and c".
std::string Listing(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

StackVoltages MeterValues(const std::array<std::string, kCheckQuantities>& measuredRows, char separator) {
  StackVoltages meter{};
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    // The rows run opposite to the check's own order, so row 0 fills the last slot. Result pairs
    // meter and reading by index, which makes this reversal essential.
    meter[kCheckQuantities - 1 - k] = static_cast<double>(ReadMeasuredCell(k, measuredRows[k], separator).value);
  }
  return meter;
}

const char* VerdictName(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Pass: return "pass";
    case CheckVerdict::Off: return "off";
    case CheckVerdict::Unstable: return "unstable";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

bool CheckResult::Passed() const {
  return std::all_of(quantities.begin(), quantities.end(),
                     [](const QuantityCheck& q) { return q.verdict == CheckVerdict::Pass; });
}

// One balancing sample is enough. It changes no verdict and only adds a remark to the summary of a
// failed check.
bool CheckResult::BalancingSeen() const {
  return std::any_of(samples.begin(), samples.end(), [](const CheckSample& s) { return s.balancing; });
}

// A request for 0 samples is raised to 1.
CalibrationCheck::CalibrationCheck(const StackVoltages& meter, std::size_t samples, double toleranceMillivolts)
    : meter_(meter), wanted_(std::max<std::size_t>(samples, 1)), tolerance_(toleranceMillivolts) {
  samples_.reserve(wanted_);
}

void CalibrationCheck::Add(const protocol::TStatusBlock& status) {
  // Blocks that arrive after completion are dropped, so they cannot shift a finished result.
  if (Complete()) return;
  samples_.push_back({StackReadings(status), (status.StateFlags() & protocol::TStatusBlock::kBalancingBit) != 0});
}

CheckResult CalibrationCheck::Result() const {
  CheckResult result;
  result.toleranceMillivolts = tolerance_;
  result.samples = samples_;
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    QuantityCheck& q = result.quantities[k];
    q.meter = meter_[k];
    // Without samples there is no mean to divide out, so the quantity fails as off with NaN
    // figures.
    if (samples_.empty()) {
      q.mean = std::nan("");
      q.errorMillivolts = std::nan("");
      q.verdict = CheckVerdict::Off;
      continue;
    }
    double sum = 0;
    // Seeded from the first sample, not from zero, which would otherwise stay the lowest value for
    // positive readings.
    double lowest = samples_.front().readings[k];
    double highest = lowest;
    for (const CheckSample& sample : samples_) {
      const double reading = sample.readings[k];
      sum += reading;
      lowest = std::min(lowest, reading);
      highest = std::max(highest, reading);
    }
    q.mean = sum / static_cast<double>(samples_.size());
    q.errorMillivolts = (q.mean - q.meter) * kMillivoltsPerVolt;
    // For a meter value of 4.000 and readings of 4.002 and 4.006, the mean is 4.004, the error +4
    // mV and the spread 4 mV. A tolerance of 5 passes this; a tolerance of 3 makes it unstable.
    q.spreadMillivolts = (highest - lowest) * kMillivoltsPerVolt;
    // A reading that is not a number compares false everywhere: it fails as off.
    if (q.spreadMillivolts > tolerance_) {
      // Spread is tested before error, so a quantity that fails both counts as unstable: the mean
      // of scattered readings says little.
      q.verdict = CheckVerdict::Unstable;
    } else if (!(std::fabs(q.errorMillivolts) <= tolerance_)) {
      q.verdict = CheckVerdict::Off;
    } else {
      q.verdict = CheckVerdict::Pass;
    }
  }
  return result;
}

std::string ToleranceText(double millivolts) {
  char text[32];
  // %g drops trailing zeros, so 5.0 gives "5 mV" and 2.5 gives "2.5 mV".
  std::snprintf(text, sizeof text, "%g mV", millivolts);
  return text;
}

std::string SignedMillivolts(double millivolts) {
  // Rounded first, so that -0.04 shows as +0.0 rather than -0.0.
  const double shown = std::round(millivolts * 10.0) / 10.0;
  // Negative zero also satisfies >= 0, so without the swap to 0.0 the text would read "+-0.0 mV".
  // Other negative values bring their own minus from Millivolts.
  return (shown >= 0 ? "+" : "") + Millivolts(shown == 0 ? 0.0 : shown);
}

// Gives an empty string when every quantity passed.
std::string CheckFailures(const CheckResult& result) {
  std::vector<std::string> parts;
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    const QuantityCheck& q = result.quantities[k];
    const std::string name = kCheckQuantityNames[k];
    if (q.verdict == CheckVerdict::Off) {
      parts.push_back(name + " off by " + SignedMillivolts(q.errorMillivolts));
    } else if (q.verdict == CheckVerdict::Unstable) {
      parts.push_back(name + " unstable (readings spread over " + Millivolts(q.spreadMillivolts) + ")");
    }
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::string CheckSummary(const CheckResult& result) {
  std::string text;
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    std::string name = kCheckQuantityNames[k];
    // Capitalises the start of the sentence by ASCII arithmetic, which holds only while the first
    // name begins with a lowercase letter.
    if (k == 0) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    text += (k > 0 ? ", " : "") + name + ": " + SignedMillivolts(result.quantities[k].errorMillivolts);
  }
  // Past this return at least one quantity is off or unstable, so the failure text below is never
  // empty and the balancing remark has something to follow.
  if (result.Passed()) return text + ", within " + ToleranceText(result.toleranceMillivolts);
  std::vector<std::string> off;
  std::vector<std::string> unstable;
  for (std::size_t k = 0; k < kCheckQuantities; ++k) {
    const CheckVerdict verdict = result.quantities[k].verdict;
    if (verdict == CheckVerdict::Off) off.emplace_back(kCheckQuantityNames[k]);
    if (verdict == CheckVerdict::Unstable) unstable.emplace_back(kCheckQuantityNames[k]);
  }
  std::string failed;
  if (!off.empty()) failed += Listing(off) + " off by more than " + ToleranceText(result.toleranceMillivolts);
  if (!unstable.empty()) {
    failed += (failed.empty() ? "" : "; ") + Listing(unstable) + " unstable (readings spread over " +
              ToleranceText(result.toleranceMillivolts) + ")";
  }
  if (result.BalancingSeen()) failed += "; the controller was balancing cells";
  return text + ": " + failed;
}

}  // namespace model
