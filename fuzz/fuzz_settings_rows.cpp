// What the technician types into rows 0 to 11 of the settings table, parsed
// as a settings write parses it: numbers into Singles, integers cut to their
// byte or 16-bit field, the row's default for anything else, and the overflow
// error for a number too large for a Single.
//
// Input: byte 0 picks the decimal separator (bit 0: full stop or comma); the
// rest is cut at line feeds into texts, and row r gets text r modulo their
// count, so that a single text is tried in every kind of row.

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "model/settings/settings_texts.h"
#include "platform/float_arith.h"

namespace {

using protocol::TSettingsBlock;

// A block whose every byte is known, so that a stray write shows.
TSettingsBlock Patterned() {
  TSettingsBlock block;
  for (std::size_t i = 0; i < block.bytes.size(); ++i) block.bytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  return block;
}

bool IsRowByte(std::size_t offset) {
  for (const protocol::SettingsRow& row : protocol::kSettingsRows) {
    const std::size_t width = row.kind == protocol::SettingsRow::Kind::Single ? 4
                              : row.kind == protocol::SettingsRow::Kind::Word ? 2
                                                                              : 1;
    if (offset >= row.offset && offset < row.offset + width) return true;
  }
  return false;
}

// The parse's outcome: the block it left and the error it ended with, if any.
struct Parsed {
  TSettingsBlock block = Patterned();
  std::string error;
};

Parsed Parse(const model::SettingsRowTexts& texts, char separator) {
  Parsed parsed;
  try {
    model::ParseSettingsRows(parsed.block, texts, separator);
  } catch (const platform::FloatError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const char separator = fuzz::SeparatorFrom(input.TakeByte());
  const std::vector<std::string> lines = input.TakeLines();

  model::SettingsRowTexts texts;
  for (std::size_t row = 0; row < texts.size(); ++row) texts[row] = lines[row % lines.size()];

  const Parsed parsed = Parse(texts, separator);
  fuzz::Check(parsed.error.empty() || parsed.error == "Floating point overflow",
              "parsing the rows raised something other than the overflow error");
  const TSettingsBlock untouched = Patterned();
  for (std::size_t offset = 0; offset < TSettingsBlock::kSize; ++offset) {
    if (!IsRowByte(offset)) {
      fuzz::Check(parsed.block.bytes[offset] == untouched.bytes[offset], "parsing the rows wrote outside their fields");
    }
  }

  // The same texts in the other locale parse to the same block. Texts that
  // already hold the other separator would mean something else there.
  const char other = separator == '.' ? ',' : '.';
  model::SettingsRowTexts swapped;
  bool comparable = true;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    comparable = comparable && texts[row].find(other) == std::string::npos;
    swapped[row] = fuzz::WithSeparator(texts[row], separator, other);
  }
  if (comparable) {
    const Parsed again = Parse(swapped, other);
    fuzz::Check(again.block.bytes == parsed.block.bytes && again.error == parsed.error,
                "the same rows parse differently with the other separator");
  }
  return 0;
}
