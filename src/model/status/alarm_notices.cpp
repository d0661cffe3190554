/*
 * Turns the warning and fault flags of the polled status blocks into at most one notice per poll.
 * AlarmNotifier keeps a period for each flag, which opens with the first flagged block and closes
 * after kPeriodEndsAfter blocks in a row without the flag, so a flickering flag is told once. The
 * flags alone decide whether there is a notice; DescribeAlarm uses the readings and thresholds
 * only to word it.
 */
#include "model/status/alarm_notices.h"

#include <cmath>

#include "platform/number_text.h"

namespace model {
namespace {

using protocol::TStatusBlock;

struct HighestCell {
  int number = 0;  // 1 to 4; 0 when no cell reads a number
  float volts = 0;
};

// By the four cell voltages; a tie goes to the lower cell number.
HighestCell Highest(const TStatusBlock& block) {
  const std::array<float, 4> cells{block.Cell1Voltage(), block.Cell2Voltage(), block.Cell3Voltage(),
                                   block.Cell4Voltage()};
  HighestCell highest;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // A NaN taken as the first cell would stay the highest, since no comparison with it is true.
    if (std::isnan(cells[k])) continue;
    // The test for number 0 lets the first readable cell in whatever its voltage, even at 0 V or
    // below.
    if (highest.number == 0 || cells[k] > highest.volts) highest = {static_cast<int>(k) + 1, cells[k]};
  }
  return highest;
}

std::string Volts(float volts, char separator) { return platform::FormatFixed(volts, 5, 2, separator) + " V"; }

std::string Degrees(int degrees) { return std::to_string(degrees) + " \u00B0C"; }

std::string CellText(const HighestCell& cell, char separator) {
  return "Cell #" + std::to_string(cell.number) + " at " + Volts(cell.volts, separator);
}

}  // namespace

AlarmThresholds AlarmThresholdsOf(const protocol::TSettingsBlock& block) {
  return {.warningCellVoltage = block.WarningCellVoltage(),
          .faultCellVoltage = block.FaultCellVoltage(),
          .warningTemperature = block.WarningTemperature(),
          .faultTemperature = block.FaultTemperature()};
}

AlarmNotice DescribeAlarm(AlarmKind kind, const TStatusBlock& block, const std::optional<AlarmThresholds>& thresholds,
                          char separator) {
  const bool fault = kind == AlarmKind::Fault;
  const std::string word = fault ? "fault" : "warning";
  AlarmNotice notice{.kind = kind, .title = fault ? "BMS FAULT" : "BMS WARNING", .text = {}};
  const HighestCell cell = Highest(block);
  const int temperature = block.Temperature();

  if (thresholds) {
    const float cellLimit = fault ? thresholds->faultCellVoltage : thresholds->warningCellVoltage;
    const int temperatureLimit = fault ? thresholds->faultTemperature : thresholds->warningTemperature;
    std::string causes;
    // A reading exactly at its limit counts as a cause. Just the highest cell is named, even if
    // others have reached the limit too.
    if (cell.number != 0 && cell.volts >= cellLimit) {
      causes = CellText(cell, separator) + ", " + word + " at " + Volts(cellLimit, separator);
    }
    // With both causes the text runs on as "Cell #2 at ..., warning at ...; battery temperature
    // ..., warning at ...".
    if (temperature >= temperatureLimit) {
      causes += (causes.empty() ? "Battery" : "; battery") + std::string(" temperature ") + Degrees(temperature) + ", " +
                word + " at " + Degrees(temperatureLimit);
    }
    if (!causes.empty()) {
      notice.text = causes;
      return notice;
    }
  }
  // Thresholds unknown, or the readings lie below them: what could have caused it.
  const std::string highest = cell.number != 0 ? "Highest cell #" + std::to_string(cell.number) + " at " +
                                                     Volts(cell.volts, separator)
                                               : "No cell voltage";
  notice.text = highest + "; battery temperature " + Degrees(temperature);
  return notice;
}

// True just for the block that opens the period. A flagged block also sets the count of blocks
// without the flag back to 0.
bool AlarmNotifier::Begins(Period& period, bool flagged) {
  if (flagged) {
    const bool begins = !period.open;
    period = {.open = true, .blocksWithout = 0};
    return begins;
  }
  // Blocks are counted only while a period is open. If the limit were 3, on, off, off, on would
  // begin once, and on, off, off, off, on twice.
  if (period.open && ++period.blocksWithout >= kPeriodEndsAfter) period = {};
  return false;
}

// A null block returns before the periods are touched, so a lost reply neither opens a period nor
// helps to close one.
std::optional<AlarmNotice> AlarmNotifier::Polled(const TStatusBlock* block, char separator) {
  // A poll without a reply tells nothing about the flags.
  if (block == nullptr) return std::nullopt;
  const std::uint8_t flags = block->StateFlags();
  Period& warning = periods_[0];
  Period& fault = periods_[1];
  // Both calls update their period, so both must run for each block before any return; folding
  // them into the conditions below could skip a count.
  const bool warningBegins = Begins(warning, (flags & TStatusBlock::kWarningBit) != 0);
  const bool faultBegins = Begins(fault, (flags & TStatusBlock::kFaultBit) != 0);
  // The fault goes first: a warning that begins in the same block gets no notice of its own, and
  // its period is already open at the next poll.
  if (faultBegins) return DescribeAlarm(AlarmKind::Fault, *block, thresholds_, separator);
  // A warning during a fault already told adds nothing.
  if (warningBegins && !fault.open) return DescribeAlarm(AlarmKind::Warning, *block, thresholds_, separator);
  return std::nullopt;
}

}  // namespace model
