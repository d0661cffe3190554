// The status table's twelve texts for whole blocks.

#include "model/status/status_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using protocol::TStatusBlock;
using Texts = std::array<std::string, model::kStatusRowCount>;

// Builds a block in one expression. Each setter writes at its offset and returns the builder, so
// calls chain, and the closing .b copies the block out before the temporary builder is destroyed.
// Fields that are not set stay zero.
struct BlockBuilder {
  TStatusBlock b;
  BlockBuilder& Single(std::size_t offset, float v) { protocol::WriteSingle(b.bytes, offset, v); return *this; }
  // Takes the bit pattern itself, so a NaN's sign and payload reach the block without passing
  // through a float.
  BlockBuilder& Bits(std::size_t offset, std::uint32_t bits) { protocol::WriteU32(b.bytes, offset, bits); return *this; }
  BlockBuilder& Word(std::size_t offset, std::uint16_t v) { protocol::WriteU16(b.bytes, offset, v); return *this; }
  // Takes an unsigned byte, so a signed temperature must be cast by the caller: -5 is stored as
  // 0xFB.
  BlockBuilder& Byte(std::size_t offset, std::uint8_t v) { b.bytes[offset] = v; return *this; }
};

// The values agree with each other: the four cells add up to 13.2 V, and the highest and lowest
// entries repeat cells 2 and 1. The cell voltages and raw readings all differ, so a text taken
// from the wrong cell's field does not pass unseen.
TStatusBlock ExampleBlock() {
  return BlockBuilder{}
      .Single(TStatusBlock::kBatteryVoltage, 13.2f)
      .Single(TStatusBlock::kCell4Voltage, 3.3f).Word(TStatusBlock::kCell4Raw, 811)
      .Single(TStatusBlock::kCell3Voltage, 3.25f).Word(TStatusBlock::kCell3Raw, 798)
      .Single(TStatusBlock::kCell2Voltage, 3.5f).Word(TStatusBlock::kCell2Raw, 860)
      .Single(TStatusBlock::kCell1Voltage, 3.15f).Word(TStatusBlock::kCell1Raw, 774)
      .Byte(TStatusBlock::kTemperature, static_cast<std::uint8_t>(-5)).Word(TStatusBlock::kTemperatureRaw, 612)
      .Byte(TStatusBlock::kHighestCell, 2).Single(TStatusBlock::kHighestCellVoltage, 3.5f)
      .Byte(TStatusBlock::kLowestCell, 1).Single(TStatusBlock::kLowestCellVoltage, 3.15f)
      .Byte(TStatusBlock::kBalancer1Cell, 2).Byte(TStatusBlock::kBalancer2Cell, 0)
      .Word(TStatusBlock::kBalancingDuration, 300).Byte(TStatusBlock::kStateFlags, 0x03)
      .b;
}

// expected follows the table's rows: battery, cells 4 down to 1, temperature, highest and lowest
// cell, the two balancers, duration and state.
struct TextsCase {
  const char* name;
  TStatusBlock block;
  char separator;
  Texts expected;
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class StatusTextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(StatusTextsTest, EveryRow) {
  const auto& c = GetParam();
  const Texts actual = model::StatusTexts(c.block, c.separator);
  // Compares row by row, so a failure names its row and the remaining rows are still checked.
  for (std::size_t row = 0; row < actual.size(); ++row) EXPECT_EQ(actual[row], c.expected[row]) << "row " << row;
}

const float kInf = std::numeric_limits<float>::infinity();

// Cell rows run from 4 to 1, so raw readings 1, 2, 3, 4 appear as 4, 3, 2, 1. The temperature is
// signed, so 0x80 shows as -128, while raw readings, cell numbers and the duration are unsigned
// and reach 65535 or 255. A voltage that is no number still shows its raw reading beside it, and a
// NaN loses its sign where an infinity keeps it. 1e30 has too many digits for positional form and
// becomes 1E30.
INSTANTIATE_TEST_SUITE_P(
    Blocks, StatusTextsTest,
    ::testing::Values(
        TextsCase{"AllZeros", TStatusBlock{}, '.',
                  {"0.00", "0.00   [0]", "0.00   [0]", "0.00   [0]", "0.00   [0]", "0   [0]", "#0  @0.00",
                   "#0  @0.00", "#0", "#0", "0", "Idling"}},
        TextsCase{"FullExample", ExampleBlock(), '.',
                  {"13.20", "3.30   [811]", "3.25   [798]", "3.50   [860]", "3.15   [774]", "-5   [612]",
                   "#2  @3.50", "#1  @3.15", "#2", "#0", "300", "Balancing cells, WARNING"}},
        TextsCase{"CommaLocale", ExampleBlock(), ',',
                  {"13,20", "3,30   [811]", "3,25   [798]", "3,50   [860]", "3,15   [774]", "-5   [612]",
                   "#2  @3,50", "#1  @3,15", "#2", "#0", "300", "Balancing cells, WARNING"}},
        TextsCase{"EachCellShowsItsOwnRawReading",
                  BlockBuilder{}.Word(TStatusBlock::kCell1Raw, 1).Word(TStatusBlock::kCell2Raw, 2)
                      .Word(TStatusBlock::kCell3Raw, 3).Word(TStatusBlock::kCell4Raw, 4).b, '.',
                  {"0.00", "0.00   [4]", "0.00   [3]", "0.00   [2]", "0.00   [1]", "0   [0]", "#0  @0.00",
                   "#0  @0.00", "#0", "#0", "0", "Idling"}},
        TextsCase{"Extremes",
                  BlockBuilder{}.Word(TStatusBlock::kCell4Raw, 65535).Word(TStatusBlock::kTemperatureRaw, 65535)
                      .Byte(TStatusBlock::kTemperature, 0x80).Byte(TStatusBlock::kHighestCell, 255)
                      .Byte(TStatusBlock::kLowestCell, 255).Byte(TStatusBlock::kBalancer1Cell, 255)
                      .Byte(TStatusBlock::kBalancer2Cell, 255).Word(TStatusBlock::kBalancingDuration, 65535)
                      .Byte(TStatusBlock::kStateFlags, 0x07).b, '.',
                  {"0.00", "0.00   [65535]", "0.00   [0]", "0.00   [0]", "0.00   [0]", "-128   [65535]",
                   "#255  @0.00", "#255  @0.00", "#255", "#255", "65535", "Balancing cells, WARNING, FAULT"}},
        TextsCase{"NonFiniteSinglesSignallingNanIncluded",
                  BlockBuilder{}.Single(TStatusBlock::kBatteryVoltage, kInf)
                      .Single(TStatusBlock::kCell4Voltage, -kInf)
                      .Bits(TStatusBlock::kCell3Voltage, 0x7FC00000u)    // quiet NaN
                      .Bits(TStatusBlock::kCell2Voltage, 0x7F800001u)    // signalling NaN
                      .Bits(TStatusBlock::kCell1Voltage, 0xFFA00000u)    // negative signalling NaN
                      .Single(TStatusBlock::kHighestCellVoltage, 1e30f)
                      .Byte(TStatusBlock::kTemperature, 127).Byte(TStatusBlock::kStateFlags, 0xF8).b, '.',
                  {"INF", "-INF   [0]", "NAN   [0]", "NAN   [0]", "NAN   [0]", "127   [0]", "#0  @1E30",
                   "#0  @0.00", "#0", "#0", "0", "Idling"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateText, EveryFlagCombination) {
  // Bit 0 chooses between Idling and Balancing cells, bit 1 adds WARNING and bit 2 adds FAULT,
  // each on its own and in that order. For example, 0x05 is 1 + 4: balancing with a fault. The
  // upper five bits must not matter: 0xF8 reads as 0x00, and 0xFA as 0x02.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x00, "Idling"},
      {0x01, "Balancing cells"},
      {0x02, "Idling, WARNING"},
      {0x03, "Balancing cells, WARNING"},
      {0x04, "Idling, FAULT"},
      {0x05, "Balancing cells, FAULT"},
      {0x06, "Idling, WARNING, FAULT"},
      {0x07, "Balancing cells, WARNING, FAULT"},
      {0xF8, "Idling"},
      {0xFA, "Idling, WARNING"},
  };
  // The cast makes a failure print the flags as a number; a std::uint8_t would go to the stream as
  // a character.
  for (const auto& [flags, text] : cases) EXPECT_EQ(model::StateText(flags), text) << int(flags);
}

}  // namespace
