#pragma once
// What the program makes of one cell's text of the settings table: the value
// that a write stores (rows 0 to 11) or that "Cal Calc" uses (rows 12 to 15),
// and, when that is not what the text says, a mark and a note saying what is
// used instead. The write's parse and the window's marks both come from here,
// so a marked cell and the bytes sent can never disagree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/settings_block.h"

namespace model {

enum class CellMark {
  None,         // used as typed
  NotANumber,   // the row's default is used instead
  Wraps,        // an integer outside its field: its low bits are stored
  BecomesZero,  // a number other than zero, too small for a Single: zero is stored
  TooLarge,     // too large for its format: the write or the calculation stops with an overflow error
};

struct SettingsCell {
  CellMark mark = CellMark::None;
  float single = 0.0f;        // what a number row stores (unset when TooLarge)
  std::uint32_t integer = 0;  // what an integer row stores, already cut to its field's width
  std::string note;           // what happens instead of the text; empty when unmarked
};

// Row 0 to 11, read as the write reads it, with the locale's `separator`.
SettingsCell ReadSettingsCell(std::size_t row, std::string_view text, char separator);

// Stores the cell into its row's field of `block`. A TooLarge cell throws the
// floating-point overflow error and leaves the field as it was.
void StoreSettingsCell(protocol::TSettingsBlock& block, std::size_t row, const SettingsCell& cell);

inline constexpr std::size_t kMeasuredRowCount = 4;  // rows 12 to 15: measured voltages #4 to #1

struct MeasuredCell {
  CellMark mark = CellMark::None;
  long double value = 0.0L;  // what "Cal Calc" takes; beyond a double when TooLarge
  std::string note;
};

// Measured voltage k (0 for row 12, "#4", to 3 for row 15, "#1"), read as
// "Cal Calc" reads it. The row's start text ("13.2" and the like, always with
// a full stop) is not marked in a locale whose separator is a comma: it does
// not parse there, but its default is the very value it shows.
// A measured value beyond the largest Single (about 3.4E38) is marked too
// large: no meter reads it, and a factor from it overflows.
MeasuredCell ReadMeasuredCell(std::size_t k, std::string_view text, char separator);

bool TooLargeForAVoltage(long double value);

}  // namespace model
