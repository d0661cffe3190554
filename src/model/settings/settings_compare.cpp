/*
 * Settles differences by stored bytes where it can, since the shown digits are rounded. Both
 * comparisons first pair the texts with Labelled and then go through the rows. Two blocks are
 * compared field by field, and then at the offsets that no row covers. Against the table there is
 * only text, so an unmarked text that reads differently is stored into a copy of the block, and
 * the copy's field is compared with the original.
 */
#include "model/settings/settings_compare.h"

#include <algorithm>

#include "model/settings/cell_values.h"

namespace model {
namespace {

using protocol::SettingsRow;
using protocol::TSettingsBlock;

std::size_t FieldSize(SettingsRow::Kind kind) {
  switch (kind) {
    case SettingsRow::Kind::Single:
      return 4;
    case SettingsRow::Kind::Byte:
      return 1;
    case SettingsRow::Kind::Word:
      return 2;
  }
  // The three kinds return above; a size of 0 would make a field compare as equal.
  return 0;
}

bool FieldsDiffer(const TSettingsBlock& first, const TSettingsBlock& second, std::size_t row) {
  const SettingsRow& field = protocol::kSettingsRows[row];
  const auto from = static_cast<std::ptrdiff_t>(field.offset);
  const auto to = from + static_cast<std::ptrdiff_t>(FieldSize(field.kind));
  return !std::equal(first.bytes.begin() + from, first.bytes.begin() + to, second.bytes.begin() + from);
}

// The offsets that no row of the table shows.
std::vector<std::size_t> OffsetsOutsideRows() {
  // Each row claims its field's bytes, a Single at offset 8 claiming 8 to 11; what stays false
  // belongs to no row.
  std::array<bool, TSettingsBlock::kSize> inRow{};
  for (const SettingsRow& field : protocol::kSettingsRows) {
    std::fill_n(inRow.begin() + static_cast<std::ptrdiff_t>(field.offset), FieldSize(field.kind), true);
  }
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset < inRow.size(); ++offset) {
    if (!inRow[offset]) offsets.push_back(offset);
  }
  return offsets;
}

// Rows start as not differing and without a note; the callers fill in both.
SettingsComparison Labelled(const SettingsRowTexts& first, const SettingsRowTexts& second) {
  SettingsComparison comparison;
  for (std::size_t row = 0; row < comparison.rows.size(); ++row) {
    comparison.rows[row] = {kSettingsRowLabels[row], first[row], second[row], false, {}};
  }
  return comparison;
}

}  // namespace

std::vector<std::size_t> SettingsComparison::DifferingRows() const {
  std::vector<std::size_t> differing;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].differs) differing.push_back(row);
  }
  return differing;
}

SettingsComparison CompareSettingsBlocks(const TSettingsBlock& first, const TSettingsBlock& second, char separator) {
  SettingsComparison comparison = Labelled(SettingsTexts(first, separator), SettingsTexts(second, separator));
  for (std::size_t row = 0; row < comparison.rows.size(); ++row) {
    ComparedSettingsRow& compared = comparison.rows[row];
    compared.differs = FieldsDiffer(first, second, row);
    // For instance 3.45001 and 3.45002 both show as 3.4500, and without the note the row would
    // seem flagged for nothing.
    if (compared.differs && compared.first == compared.second) {
      compared.note = "The values differ beyond the digits shown.";
    }
  }
  for (const std::size_t offset : OffsetsOutsideRows()) {
    if (first.bytes[offset] != second.bytes[offset]) comparison.otherOffsets.push_back(offset);
  }
  return comparison;
}

SettingsComparison CompareWithTable(const TSettingsBlock& block, const SettingsRowTexts& table, char separator) {
  SettingsComparison comparison = Labelled(SettingsTexts(block, separator), table);
  for (std::size_t row = 0; row < comparison.rows.size(); ++row) {
    ComparedSettingsRow& compared = comparison.rows[row];
    if (compared.first == compared.second) continue;
    const SettingsCell cell = ReadSettingsCell(row, compared.second, separator);
    // Marked cells are settled before the store below, which would throw for a TooLarge one.
    if (cell.mark != CellMark::None) {
      compared.differs = true;
      compared.note = cell.note;
      continue;
    }
    // The same value in other words ("3.45" for "3.4500") stores the same field.
    TSettingsBlock written = block;
    // `written` is a fresh copy for each row, so neither the caller's block nor another row's
    // result is touched.
    StoreSettingsCell(written, row, cell);
    compared.differs = FieldsDiffer(block, written, row);
  }
  return comparison;
}

}  // namespace model
