/*
 * Turns a cell's text into the value that will be used, with a mark and a note where that is not
 * what was typed. A settings row goes through ReadSettingsCell, which picks the number or the
 * integer reader by the field's kind, and then through StoreSettingsCell, which puts the result
 * into the block. A number that overflows does not throw while it is read: the mark carries the
 * news to the store, which throws. Measured voltages have no field in the block and keep the
 * parser's full precision.
 */
#include "model/settings/cell_values.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace model {
namespace {

using protocol::SettingsRow;

// The defaults of the measured voltages #4 to #1, and their start texts,
// which the program always writes with a full stop.
constexpr std::array<long double, kMeasuredRowCount> kMeasuredDefaults{13.2L, 9.9L, 6.6L, 3.3L};
// Indexed like kMeasuredDefaults: ReadMeasuredCell sets the typed text against the entry whose
// default it falls back on.
constexpr std::array<std::string_view, kMeasuredRowCount> kMeasuredStartTexts{"13.2", "9.9", "6.6", "3.3"};

constexpr const char* kOverflowText = "\"Floating point overflow\"";

// A Single as the settings table shows it after a read.
std::string SingleText(float value, char separator) {
  return platform::FormatFixed(platform::WidenSingleForDisplay(value), 7, 4, separator);
}

std::string WithSeparator(std::string_view text, char separator) {
  std::string result(text);
  for (char& c : result) {
    if (c == '.') c = separator;
  }
  return result;
}

// Both maxima are all ones in binary, so ReadIntegerCell can use them as a bit mask as well as a
// limit.
std::uint32_t FieldMaximum(SettingsRow::Kind kind) {
  return kind == SettingsRow::Kind::Byte ? std::numeric_limits<std::uint8_t>::max()
                                         : std::numeric_limits<std::uint16_t>::max();
}

SettingsCell ReadNumberCell(const SettingsRow& field, std::string_view text, char separator) {
  SettingsCell cell;
  const std::optional<long double> parsed = platform::ParseNumber(text, separator);
  if (!parsed) {
    cell.mark = CellMark::NotANumber;
    // The default is rounded to a Single too, so the note shows the very value that gets stored.
    cell.single = platform::ToSingle(field.numberDefault);
    cell.note = "Not a number here: the default " + SingleText(cell.single, separator) + " will be written.";
    return cell;
  }
  try {
    cell.single = platform::ToSingle(*parsed);
  } catch (const platform::FloatError&) {
    cell.mark = CellMark::TooLarge;
    cell.note = std::string("Too large for this field: the write will stop with ") + kOverflowText +
                " and send nothing.";
    return cell;
  }
  // A value of 1E-60 lies below the smallest Single and ends up here; a typed 0 is an honest zero
  // and stays unmarked.
  if (cell.single == 0.0f && *parsed != 0.0L) {
    cell.mark = CellMark::BecomesZero;
    cell.note = "Too small for this field: " + SingleText(cell.single, separator) + " will be written.";
  }
  return cell;
}

SettingsCell ReadIntegerCell(const SettingsRow& field, std::string_view text) {
  SettingsCell cell;
  const std::uint32_t maximum = FieldMaximum(field.kind);
  const std::optional<std::int32_t> parsed = platform::ParseInteger(text);
  const std::int32_t value = parsed.value_or(field.integerDefault);
  // Out-of-range integers keep only the field's low bits.
  cell.integer = static_cast<std::uint32_t>(value) & maximum;
  if (!parsed) {
    cell.mark = CellMark::NotANumber;
    cell.note = "Not a whole number here: the default " + platform::FormatInteger(cell.integer) + " will be written.";
  } else if (value < 0 || static_cast<std::uint32_t>(value) > maximum) {
    // In a Byte field 300 is stored as 44 (300 - 256) and -1 as 255, so the note gives both the
    // typed and the stored number.
    cell.mark = CellMark::Wraps;
    cell.note = platform::FormatInteger(value) + " does not fit 0 to " + platform::FormatInteger(maximum) + ": " +
                platform::FormatInteger(cell.integer) + " will be written.";
  }
  return cell;
}

}  // namespace

// A row past the end of the table throws std::out_of_range from at() before the text is looked at.
SettingsCell ReadSettingsCell(std::size_t row, std::string_view text, char separator) {
  const SettingsRow& field = protocol::kSettingsRows.at(row);
  return field.kind == SettingsRow::Kind::Single ? ReadNumberCell(field, text, separator)
                                                 : ReadIntegerCell(field, text);
}

void StoreSettingsCell(protocol::TSettingsBlock& block, std::size_t row, const SettingsCell& cell) {
  const SettingsRow& field = protocol::kSettingsRows.at(row);
  switch (field.kind) {
    case SettingsRow::Kind::Single:
      // A TooLarge cell still holds 0.0 in `single`; throwing before the write keeps that zero out
      // of the block.
      if (cell.mark == CellMark::TooLarge) throw platform::FloatError::Overflow();
      protocol::WriteSingle(block.bytes, field.offset, cell.single);
      break;
    case SettingsRow::Kind::Byte:
      // The cast drops nothing from a cell that ReadIntegerCell made, since its value is already
      // masked to the field.
      block.bytes[field.offset] = static_cast<std::uint8_t>(cell.integer);
      break;
    case SettingsRow::Kind::Word:
      protocol::WriteU16(block.bytes, field.offset, static_cast<std::uint16_t>(cell.integer));
      break;
  }
}

MeasuredCell ReadMeasuredCell(std::size_t k, std::string_view text, char separator) {
  MeasuredCell cell;
  const std::optional<long double> parsed = platform::ParseNumber(text, separator);
  if (!parsed) {
    cell.value = kMeasuredDefaults.at(k);
    // Only the exact start text is let off; other text that does not parse gets the mark, even
    // though the same default is used.
    if (text != kMeasuredStartTexts.at(k)) {
      cell.mark = CellMark::NotANumber;
      cell.note = "Not a number here: " + WithSeparator(kMeasuredStartTexts.at(k), separator) + " will be used.";
    }
    return cell;
  }
  cell.value = *parsed;
  try {
    // Only the exception matters here, not the result. This test comes before the one for a Single
    // because a value beyond a double fails both, and the calculation is then certain to stop
    // rather than likely to.
    static_cast<void>(platform::ToDouble(*parsed));
  } catch (const platform::FloatError&) {
    cell.mark = CellMark::TooLarge;
    cell.note = std::string("Too large: \"Cal Calc\" will stop with ") + kOverflowText + ".";
    return cell;
  }
  if (TooLargeForAVoltage(*parsed)) {
    cell.mark = CellMark::TooLarge;
    cell.note = std::string("Too large for a voltage: \"Cal Calc\" may stop with ") + kOverflowText + ".";
  }
  return cell;
}

// Judged by magnitude, so 3.5E38 and -3.5E38 are both too large, while the largest Single itself
// passes.
bool TooLargeForAVoltage(long double value) {
  // Beyond the largest Single, the type of every reading and factor it meets.
  return std::fabs(value) > static_cast<long double>(std::numeric_limits<float>::max());
}

}  // namespace model
