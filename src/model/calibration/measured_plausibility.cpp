/*
 * Screens measured voltages against the controller's readings, stack by stack, and words each
 * mismatch as a question. ImplausibleMeasurements passes over values close enough to their
 * reading, then tries the causes in turn: another stack's reading, a factor of a thousand, else a
 * typo. The same percentage limit serves all three comparisons. DescribeImplausible turns one
 * finding into a sentence.
 */
#include "model/calibration/measured_plausibility.h"

#include <cmath>
#include <cstdio>

namespace model {
namespace {

// A meter's reading in millivolts is a thousand times the voltage.
constexpr double kMillivoltsPerVolt = 1000.0;

constexpr std::array<const char*, kStackCount> kStackNames{"cell 1", "cells 1 and 2", "cells 1 to 3", "the battery"};

// Relative to the reading, which must be non-zero: 13.2 against 3.3 gives 300.
double DeviationPercent(double measured, double reading) {
  return std::fabs(measured - reading) / std::fabs(reading) * 100.0;
}

bool Judged(double reading) { return std::isfinite(reading) && reading != 0.0; }

std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// A measured value as typed (up to six significant digits), a reading as a
// meter shows it (four).
std::string Volts(double value, int digits, char separator) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g V", digits, value);
  return WithSeparator(text, separator);
}
std::string Measured(double value, char separator) { return Volts(value, 6, separator); }
std::string Reading(double value, char separator) { return Volts(value, 4, separator); }

std::string Percent(double percent, char separator) {
  // A NaN deviation, from a measured value that is not a number, ends here too.
  if (!std::isfinite(percent) || percent >= 1000.0) return "over 1000 %";
  char text[32];
  std::snprintf(text, sizeof text, percent < 100.0 ? "%.1f %%" : "%.0f %%", percent);
  return WithSeparator(text, separator);
}

}  // namespace

// A stack of kStackCount or more throws std::out_of_range from at().
const char* StackName(std::size_t stack) { return kStackNames.at(stack); }

std::vector<ImplausibleValue> ImplausibleMeasurements(const StackVoltages& measured, const StackVoltages& readings,
                                                      double maxPercent) {
  // Checks Judged itself because it is also given other stacks' readings, which may be zero when
  // this stack's is not.
  const auto near = [maxPercent](double value, double reading) {
    return Judged(reading) && DeviationPercent(value, reading) <= maxPercent;
  };
  std::vector<ImplausibleValue> found;
  for (std::size_t stack = 0; stack < kStackCount; ++stack) {
    const double reading = readings[stack];
    if (!Judged(reading)) continue;
    ImplausibleValue value{.stack = stack, .measured = measured[stack], .reading = reading};
    // NaN compares false: a value that is not a number is never near.
    if (near(value.measured, reading)) continue;
    value.deviationPercent = DeviationPercent(value.measured, reading);
    // The lowest matching stack wins. With readings 3.3, 6.6, 9.9 and 13.2, a 13.2 entered for
    // cell 1 matches stack 3, the battery.
    for (std::size_t other = 0; other < kStackCount; ++other) {
      if (other != stack && near(value.measured, readings[other])) {
        value.cause = LikelyCause::Order;
        value.nearStack = other;
        value.nearReading = readings[other];
        break;
      }
    }
    // Tried only when no other stack matched, as the cause is still the default Typo: 3300 against
    // 3.3 becomes 3.3 after the division.
    if (value.cause == LikelyCause::Typo && near(value.measured / kMillivoltsPerVolt, reading)) {
      value.cause = LikelyCause::Millivolts;
    }
    found.push_back(value);
  }
  return found;
}

std::string DescribeImplausible(const ImplausibleValue& value, char separator) {
  std::string text = Measured(value.measured, separator) + " is " + Percent(value.deviationPercent, separator) +
                     " off the controller's reading of " + StackName(value.stack) + ", " +
                     Reading(value.reading, separator) + ": ";
  switch (value.cause) {
    case LikelyCause::Order:
      return text + "in the wrong order? It is near the reading of " + StackName(value.nearStack) + ", " +
             Reading(value.nearReading, separator);
    case LikelyCause::Millivolts:
      return text + "in millivolts? Volts are expected";
    case LikelyCause::Typo:
      break;
  }
  return text + "a typo?";
}

}  // namespace model
