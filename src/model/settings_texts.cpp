/*
 * Shows the rows of a settings block as text and parses such texts back into their fields,
 * choosing the conversion by each field's kind. Text that does not parse is replaced by the row's
 * default without any report. Each row is written as soon as it is parsed, so an exception from
 * ToSingle leaves the earlier rows changed and the later ones as they were.
 */
#include "settings_texts.h"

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
    const SettingsRow& field = protocol::kSettingsRows[row];
    if (field.kind == SettingsRow::Kind::Single) {
      const long double value = platform::ParseNumber(texts[row], separator).value_or(field.numberDefault);
      protocol::WriteSingle(block.bytes, field.offset, platform::ToSingle(value));
      continue;
    }
    // Out-of-range integers wrap to the field's width without a message.
    const auto value = static_cast<std::uint32_t>(platform::ParseInteger(texts[row]).value_or(field.integerDefault));
    // Going through uint32_t first gives negatives a defined wrap: -1 becomes 255 in a Byte and
    // 65535 in a Word, and 70000 in a Word becomes 4464 (70000 - 65536).
    if (field.kind == SettingsRow::Kind::Byte) {
      block.bytes[field.offset] = static_cast<std::uint8_t>(value);
    } else {
      protocol::WriteU16(block.bytes, field.offset, static_cast<std::uint16_t>(value));
    }
  }
}

}  // namespace model
