/*
 * Walks the rows by the field kinds in protocol::kSettingsRows, to show a block or to parse texts
 * back into one. Both parsers leave the meaning of a text to ReadSettingsCell and the bytes to
 * StoreSettingsCell, so they store the same values. They part only on a number too large for a
 * Single, where ParseSettingsRows lets the store throw.
 */
#include "model/settings/settings_texts.h"

#include "model/settings/cell_values.h"

#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace model {

using protocol::SettingsRow;

SettingsRowTexts SettingsTexts(const protocol::TSettingsBlock& block, char separator) {
  SettingsRowTexts texts;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    const SettingsRow& field = protocol::kSettingsRows[row];
    switch (field.kind) {
      case SettingsRow::Kind::Single:
        texts[row] = platform::FormatFixed(
            platform::WidenSingleForDisplay(protocol::ReadSingle(block.bytes, field.offset)), 7, 4, separator);
        break;
      case SettingsRow::Kind::Byte:
        texts[row] = platform::FormatInteger(block.bytes[field.offset]);
        break;
      case SettingsRow::Kind::Word:
        texts[row] = platform::FormatInteger(protocol::ReadU16(block.bytes, field.offset));
        break;
    }
  }
  return texts;
}

void ParseSettingsRows(protocol::TSettingsBlock& block, const SettingsRowTexts& texts, char separator) {
  for (std::size_t row = 0; row < texts.size(); ++row) {
    StoreSettingsCell(block, row, ReadSettingsCell(row, texts[row], separator));
  }
}

std::optional<protocol::TSettingsBlock> ParsedSettingsBlock(const protocol::TSettingsBlock& held,
                                                           const SettingsRowTexts& texts, char separator) {
  // Working on a copy leaves `held` as it was and carries over the bytes that no row shows.
  protocol::TSettingsBlock block = held;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    const SettingsCell cell = ReadSettingsCell(row, texts[row], separator);
    // Tested before the store, which would throw for this cell instead of letting the caller have
    // nullopt.
    if (cell.mark == CellMark::TooLarge) return std::nullopt;
    StoreSettingsCell(block, row, cell);
  }
  return block;
}

}  // namespace model
