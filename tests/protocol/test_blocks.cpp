// Field offsets and types of the two packed blocks.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace {

// Writes raw bytes and reads them back through the accessors. Words are little-endian: 2B 03 is
// 0x032B, or 811. Temperature is a signed byte, so F6 reads as -10, while the highest cell is
// unsigned and FF reads as 255.
TEST(StatusBlock, FieldsAtTheirOffsets) {
  protocol::TStatusBlock s;
  auto put = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), s.bytes.begin() + static_cast<long>(offset));
  };
  put(3, {0x2B, 0x03});               // 811
  put(9, {0xFF, 0xFF});               // 65535
  put(11, {0x64, 0x02});              // 612
  put(13, {0x33, 0x33, 0x53, 0x40});  // Single nearest 3.3
  put(29, {0x33, 0x33, 0x53, 0x41});  // Single nearest 13.2
  put(33, {0xF6});
  put(42, {0xFF});
  put(46, {0x2C, 0x01});
  put(48, {0xF8});

  EXPECT_EQ(s.Cell1Raw(), 811);
  EXPECT_EQ(s.Cell4Raw(), 65535);
  EXPECT_EQ(s.TemperatureRaw(), 612);
  EXPECT_EQ(s.Cell1Voltage(), 3.3f);
  EXPECT_EQ(s.BatteryVoltage(), 13.2f);
  EXPECT_EQ(s.Temperature(), -10);
  EXPECT_EQ(s.HighestCell(), 255);
  EXPECT_EQ(s.BalancingDuration(), 300);
  // F8 has its three low bits clear, so the mask leaves 0 although every higher bit is set.
  EXPECT_EQ(s.StateFlags() & 0x07, 0);
  s.bytes[33] = 0x7F;
  EXPECT_EQ(s.Temperature(), 127);
}

// The bits are compared because a NaN never equals itself. Passing the value through an x87
// register would set its quiet bit and give 0x7FC00001.
TEST(StatusBlock, SignallingNanBitsSurviveTheRead) {
  protocol::TStatusBlock s;
  protocol::WriteU32(s.bytes, protocol::TStatusBlock::kCell2Voltage, 0x7F800001u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.Cell2Voltage()), 0x7F800001u);
}

// Values go in through setters or raw bytes and are checked from the other side. 2.0f is
// 0x40000000, so its only nonzero byte comes last, at offset 4; 5.0f is 0x40A00000 and puts 0x40
// at offset 16.
TEST(SettingsBlock, FieldsAtTheirOffsetsAndRowMapping) {
  protocol::TSettingsBlock b;
  b.SetFudgeFactor1(2.0f);
  b.SetFudgeFactor4(5.0f);
  protocol::WriteSingle(b.bytes, protocol::TSettingsBlock::kFaultCellVoltage, 3.6f);
  b.bytes[41] = 0xFF;
  b.bytes[44] = 0x2C;
  b.bytes[45] = 0x01;
  EXPECT_EQ((std::array<std::uint8_t, 4>{b.bytes[1], b.bytes[2], b.bytes[3], b.bytes[4]}),
            (std::array<std::uint8_t, 4>{0x00, 0x00, 0x00, 0x40}));
  EXPECT_EQ(b.bytes[16], 0x40);
  EXPECT_EQ((std::array<std::uint8_t, 4>{b.bytes[29], b.bytes[30], b.bytes[31], b.bytes[32]}),
            (std::array<std::uint8_t, 4>{0x66, 0x66, 0x66, 0x40}));
  EXPECT_EQ(b.WarningTemperature(), 255);
  EXPECT_EQ(b.MaxBalancingDuration(), 300);

  // Rows 0 to 7 in block order from offset 25; rows 8 to 11 the factors of cells 4 down to 1.
  const std::array<std::size_t, 12> offsets{25, 29, 33, 37, 41, 42, 43, 44, 13, 9, 5, 1};
  for (std::size_t row = 0; row < offsets.size(); ++row) {
    EXPECT_EQ(protocol::kSettingsRows[row].offset, offsets[row]) << "row " << row;
  }
  // Row 7 starts at offset 44 and takes two bytes, the same pair that reads as 300 above.
  EXPECT_EQ(protocol::kSettingsRows[7].kind, protocol::SettingsRow::Kind::Word);
}

}  // namespace
