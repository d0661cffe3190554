// Settings rows shown from the block and parsed back into it.

#include "model/settings/settings_texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "platform/float_arith.h"

namespace {

using protocol::TSettingsBlock;

// Copies count bytes from offset on, the end not included. The range must lie inside the block, as
// nothing here checks it.
std::vector<std::uint8_t> Bytes(const TSettingsBlock& b, std::size_t offset, std::size_t count) {
  return {b.bytes.begin() + static_cast<long>(offset), b.bytes.begin() + static_cast<long>(offset + count)};
}

// Gives each row the same text. With "-", which is no number, the rows a test does not overwrite
// fall back to their defaults.
model::SettingsRowTexts AllRows(const std::string& text) {
  model::SettingsRowTexts rows;
  rows.fill(text);
  return rows;
}

TEST(SettingsTexts, ShowsEveryRowFromTheWholeBlock) {
  TSettingsBlock b;
  protocol::WriteSingle(b.bytes, TSettingsBlock::kWarningCellVoltage, 3.5f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kFaultCellVoltage, 3.6f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kSafeCellVoltage, 3.1f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kBalanceVoltageDifference, 0.05f);
  // The temperature limit is an unsigned byte: 0xFF must show as 255, not as -1.
  b.bytes[TSettingsBlock::kWarningTemperature] = 0xFF;
  b.bytes[TSettingsBlock::kFaultTemperature] = 50;
  b.bytes[TSettingsBlock::kMinBalancingDuration] = 30;
  protocol::WriteU16(b.bytes, TSettingsBlock::kMaxBalancingDuration, 300);
  b.SetFudgeFactor4(5.0769f);
  b.SetFudgeFactor3(std::numeric_limits<float>::infinity());
  // Written as raw bits, so no float conversion can turn the signalling NaN into a quiet one on
  // its way into the block.
  protocol::WriteU32(b.bytes, TSettingsBlock::kFudgeFactor2, 0x7F800001u);  // signalling NaN
  b.SetFudgeFactor1(12345678.0f);

  // The factors fill the last four rows from cell 4 down to cell 1. 12345678 has eight digits
  // before the point, one more than the seven significant digits shown, so it is rounded to
  // 1.234568 and takes exponent form.
  const model::SettingsRowTexts expected{"3.5000", "3.6000", "3.1000", "0.0500", "255", "50", "30", "300",
                                      "5.0769", "INF",    "NAN",    "1.234568E0007"};
  EXPECT_EQ(model::SettingsTexts(b, '.'), expected);
  EXPECT_EQ(model::SettingsTexts(b, ',')[1], "3,6000");
  EXPECT_EQ(model::SettingsTexts(TSettingsBlock{}, '.')[0], "0.0000");
  EXPECT_EQ(model::SettingsTexts(TSettingsBlock{}, '.')[7], "0");
}

TEST(ParseSettingsRows, TextThatIsNotANumberGivesTheDefaults) {
  TSettingsBlock b;
  model::ParseSettingsRows(b, AllRows("-"), '.');
  b.SetLeadMarker(0x55);
  b.SetTailMarker(0x55);
  // The comparison covers the whole block, so a default written at a wrong offset fails here, as
  // does a stray write into bytes that have no row.
  const std::vector<std::uint8_t> expected{
      0x55, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0,
      0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40, 0x66, 0x66, 0x66,
      0x40, 0x66, 0x66, 0x46, 0x40, 0xCD, 0xCC, 0x4C, 0x3D, 0x28, 0x32, 0x1E, 0x2C, 0x01, 0x55};
  EXPECT_EQ(Bytes(b, 0, TSettingsBlock::kSize), expected);
}

// One typed text and the bytes it must leave. The row index and the byte offset are separate
// because the table's order is not the block's: row 0 starts at byte 25, but row 8 at byte 13. The
// length of bytes also sets how many are compared.
struct RowCase {
  std::size_t row;
  std::string text;
  char separator;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};
// ctest lists a case by what is typed, not by its bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "row " << c.row << " \"" << c.text << "\" with '" << c.separator << "'";
}

class ParseRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ParseRowTest, SendsTheseBytes) {
  const auto& c = GetParam();
  auto rows = AllRows("-");
  rows[c.row] = c.text;
  TSettingsBlock b;
  model::ParseSettingsRows(b, rows, c.separator);
  EXPECT_EQ(Bytes(b, c.offset, c.bytes.size()), c.bytes);
}

// Integers keep their low bits, low byte first: 300 is 256 + 44, so one byte holds 0x2C, and 70000
// - 65536 = 4464 = 0x1170 is stored as 70 11. A negative number wraps the same way, -5 to 0xFB.
// 2147483648 is one past the largest signed 32-bit integer, so it counts as no number and gives
// the default 300 instead of wrapped bits. The $ prefix marks hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseRowTest,
    ::testing::Values(RowCase{3, "abc", '.', 37, {0xCD, 0xCC, 0x4C, 0x3D}},  // letters: the default 0.05
                      RowCase{4, "300", '.', 41, {0x2C}},                    // wraps to the low 8 bits
                      RowCase{5, "-1", '.', 42, {0xFF}},
                      RowCase{6, "-5", '.', 43, {0xFB}},
                      RowCase{7, "70000", '.', 44, {0x70, 0x11}},  // low 16 bits
                      RowCase{4, "$FF", '.', 41, {0xFF}},
                      RowCase{7, "2147483648", '.', 44, {0x2C, 0x01}},  // beyond 32 bits: the default
                      RowCase{1, "3,6", ',', 29, {0x66, 0x66, 0x66, 0x40}},
                      RowCase{1, "3.6", ',', 29, {0x66, 0x66, 0x66, 0x40}},  // the other separator: default
                      RowCase{0, "4", ',', 25, {0x00, 0x00, 0x80, 0x40}},
                      RowCase{8, "5.0769", '.', 13, {0xF7, 0x75, 0xA2, 0x40}},
                      RowCase{0, "1e-50", '.', 25, {0x00, 0x00, 0x00, 0x00}}));  // too small: zero, no error

TEST(ParseSettingsRows, TooLargeForASingleThrowsAndKeepsEarlierRows) {
  TSettingsBlock b;
  // 9.0 is neither the default nor anything typed here, so finding it afterwards proves that the
  // failing row wrote nothing.
  protocol::WriteSingle(b.bytes, TSettingsBlock::kFaultCellVoltage, 9.0f);
  auto rows = AllRows("-");
  rows[0] = "3.3";
  // The largest Single is about 3.4e38, so 1e39 is a valid number that does not fit. It throws,
  // where text that is no number would quietly give the default.
  rows[1] = "1e39";
  try {
    model::ParseSettingsRows(b, rows, '.');
    FAIL() << "no overflow";
  } catch (const platform::FloatError& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
  }
  EXPECT_EQ(b.WarningCellVoltage(), 3.3f);  // parsed before the failing row
  EXPECT_EQ(b.FaultCellVoltage(), 9.0f);    // the failing field keeps its value
  // Zero, not the default 3.1, shows that parsing stopped at the throw. A caller that catches the
  // error holds a partly updated block.
  EXPECT_EQ(b.SafeCellVoltage(), 0.0f);     // later rows are not reached
}

TEST(ParseSettingsRows, PassThroughBytesAreNeverTouched) {
  TSettingsBlock b;
  // A different value in each byte makes a shifted or swapped byte visible, which one repeated
  // value would hide.
  for (std::size_t i = 0; i < TSettingsBlock::kPassThroughSize; ++i) b.bytes[17 + i] = static_cast<std::uint8_t>(0xA0 + i);
  model::ParseSettingsRows(b, AllRows("7"), '.');
  for (std::size_t i = 0; i < TSettingsBlock::kPassThroughSize; ++i) EXPECT_EQ(b.bytes[17 + i], 0xA0 + i);
}

}  // namespace
