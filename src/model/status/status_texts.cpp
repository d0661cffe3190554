/*
 * Builds the display strings of a status block from small helpers that format a voltage or an
 * integer and add the raw count or the cell number to it. StatusTexts pairs with kStatusLabels by
 * position alone, cells running from 4 down to 1, so a row moved in one must move in the other.
 * StateText also fills the "state" field of the JSON record, so new wording here changes saved
 * records too.
 */
#include "model/status/status_texts.h"

#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace model {
namespace {

// Each text is built in one string, appended to in place: twelve texts a
// poll, most of them short enough to need no allocation at all.

std::string Volts(float value, char separator) {
  return platform::FormatFixed(platform::WidenSingleForDisplay(value), 5, 2, separator);
}

std::string Decimal(std::int64_t value) { return platform::FormatInteger(value); }

// Takes the text by value and extends that copy: "28" with raw count 512 becomes "28   [512]".
std::string WithRaw(std::string text, std::uint16_t raw) {
  text += "   [";
  text += Decimal(raw);
  text += ']';
  return text;
}

std::string CellAt(std::uint8_t cell) {
  std::string text = "#";
  text += Decimal(cell);
  return text;
}

std::string CellAtVolts(std::uint8_t cell, float volts, char separator) {
  std::string text = CellAt(cell);
  text += "  @";
  text += Volts(volts, separator);
  return text;
}

}  // namespace

std::string StateText(std::uint8_t stateFlags) {
  using protocol::TStatusBlock;
  // Balancing alone picks the first words; the two marks are independent, so all three bits give
  // "Balancing cells, WARNING, FAULT".
  std::string text = (stateFlags & TStatusBlock::kBalancingBit) ? "Balancing cells" : "Idling";
  if (stateFlags & TStatusBlock::kWarningBit) text += ", WARNING";
  if (stateFlags & TStatusBlock::kFaultBit) text += ", FAULT";
  return text;
}

std::array<std::string, kStatusRowCount> StatusTexts(const protocol::TStatusBlock& b, char separator) {
  return {
      Volts(b.BatteryVoltage(), separator),
      WithRaw(Volts(b.Cell4Voltage(), separator), b.Cell4Raw()),
      WithRaw(Volts(b.Cell3Voltage(), separator), b.Cell3Raw()),
      WithRaw(Volts(b.Cell2Voltage(), separator), b.Cell2Raw()),
      WithRaw(Volts(b.Cell1Voltage(), separator), b.Cell1Raw()),
      WithRaw(Decimal(b.Temperature()), b.TemperatureRaw()),
      CellAtVolts(b.HighestCell(), b.HighestCellVoltage(), separator),
      CellAtVolts(b.LowestCell(), b.LowestCellVoltage(), separator),
      CellAt(b.Balancer1Cell()),
      CellAt(b.Balancer2Cell()),
      Decimal(b.BalancingDuration()),
      StateText(b.StateFlags()),
  };
}

}  // namespace model
