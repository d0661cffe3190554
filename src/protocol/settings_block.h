/*
 * Holds the settings as their raw bytes and decodes a field each time its getter is called, so the
 * fields and the image cannot disagree and uninterpreted bytes survive a read and write back.
 * Multi-byte fields go through the byte_fields helpers, since offsets such as 1 and 5 are not
 * aligned for a float. The row table gives each row's width, offset and default, so a loop over
 * rows can reach its field without naming it.
 */
#pragma once
// The 47-byte settings block: packed, little-endian, framed by a marker byte at each end.

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_fields.h"

namespace protocol {

struct TSettingsBlock {
  static constexpr std::size_t kSize = 47;

  static constexpr std::size_t kLeadMarker = 0;
  static constexpr std::size_t kFudgeFactor1 = 1;
  // A Single takes four bytes: factor 1 fills 1 to 4, so factor 2 starts at 5. Factor 4 ends at
  // 16, right before the pass-through bytes.
  static constexpr std::size_t kFudgeFactor2 = 5;
  static constexpr std::size_t kFudgeFactor3 = 9;
  static constexpr std::size_t kFudgeFactor4 = 13;
  static constexpr std::size_t kPassThroughBytes = 17;  // 8 bytes, kept as they come
  static constexpr std::size_t kPassThroughSize = 8;
  static constexpr std::size_t kWarningCellVoltage = 25;
  static constexpr std::size_t kFaultCellVoltage = 29;
  static constexpr std::size_t kSafeCellVoltage = 33;
  static constexpr std::size_t kBalanceVoltageDifference = 37;
  static constexpr std::size_t kWarningTemperature = 41;
  static constexpr std::size_t kFaultTemperature = 42;
  static constexpr std::size_t kMinBalancingDuration = 43;
  // A word in bytes 44 and 45, low byte first: 300 is stored as 0x2C, 0x01. The tail marker
  // follows at 46.
  static constexpr std::size_t kMaxBalancingDuration = 44;
  static constexpr std::size_t kTailMarker = 46;

  static constexpr std::uint8_t kMarker = 0x55;

  // Starts as zeros, so a new block carries no markers until SetLeadMarker and SetTailMarker are
  // called.
  std::array<std::uint8_t, kSize> bytes{};

  std::uint8_t LeadMarker() const { return bytes[kLeadMarker]; }
  float FudgeFactor1() const { return ReadSingle(bytes, kFudgeFactor1); }
  float FudgeFactor2() const { return ReadSingle(bytes, kFudgeFactor2); }
  float FudgeFactor3() const { return ReadSingle(bytes, kFudgeFactor3); }
  float FudgeFactor4() const { return ReadSingle(bytes, kFudgeFactor4); }
  float WarningCellVoltage() const { return ReadSingle(bytes, kWarningCellVoltage); }
  float FaultCellVoltage() const { return ReadSingle(bytes, kFaultCellVoltage); }
  float SafeCellVoltage() const { return ReadSingle(bytes, kSafeCellVoltage); }
  float BalanceVoltageDifference() const { return ReadSingle(bytes, kBalanceVoltageDifference); }
  // Unsigned, unlike the signed temperature in the status block; compare the two as int.
  std::uint8_t WarningTemperature() const { return bytes[kWarningTemperature]; }
  std::uint8_t FaultTemperature() const { return bytes[kFaultTemperature]; }
  std::uint8_t MinBalancingDuration() const { return bytes[kMinBalancingDuration]; }
  std::uint16_t MaxBalancingDuration() const { return ReadU16(bytes, kMaxBalancingDuration); }
  std::uint8_t TailMarker() const { return bytes[kTailMarker]; }

  // Only the markers and factors have setters; other fields are written through `bytes` at their
  // offsets.
  void SetLeadMarker(std::uint8_t v) { bytes[kLeadMarker] = v; }
  void SetTailMarker(std::uint8_t v) { bytes[kTailMarker] = v; }
  void SetFudgeFactor1(float v) { WriteSingle(bytes, kFudgeFactor1, v); }
  void SetFudgeFactor2(float v) { WriteSingle(bytes, kFudgeFactor2, v); }
  void SetFudgeFactor3(float v) { WriteSingle(bytes, kFudgeFactor3, v); }
  void SetFudgeFactor4(float v) { WriteSingle(bytes, kFudgeFactor4, v); }
};

// How rows 0 to 11 of the settings table map onto the block: rows 0 to 7 hold
// the fields from offset 25 on in block order; rows 8 to 11 the factors of
// cells 4 down to 1.
struct SettingsRow {
  // The kind fixes how many bytes a row covers from its offset: four, one or two. It also tells
  // which of the two defaults counts; the other is 0.
  enum class Kind { Single, Byte, Word };
  Kind kind;
  std::size_t offset;
  // Kept wider than the stored Single, so 3.6 is not rounded to a float until it is converted to
  // one.
  long double numberDefault;   // for Single rows
  std::int32_t integerDefault; // for Byte and Word rows
};

inline constexpr std::size_t kSettingsRowCount = 12;

// The position in the array is the row number: row 0 is offset 25 with 3.5, row 7 offset 44 with
// 300, row 11 offset 1 with 2.0. Moving an entry makes its row reach another field.
inline constexpr std::array<SettingsRow, kSettingsRowCount> kSettingsRows{{
    {SettingsRow::Kind::Single, TSettingsBlock::kWarningCellVoltage, 3.5L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kFaultCellVoltage, 3.6L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kSafeCellVoltage, 3.1L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kBalanceVoltageDifference, 0.05L, 0},
    {SettingsRow::Kind::Byte, TSettingsBlock::kWarningTemperature, 0, 40},
    {SettingsRow::Kind::Byte, TSettingsBlock::kFaultTemperature, 0, 50},
    {SettingsRow::Kind::Byte, TSettingsBlock::kMinBalancingDuration, 0, 30},
    {SettingsRow::Kind::Word, TSettingsBlock::kMaxBalancingDuration, 0, 300},
    {SettingsRow::Kind::Single, TSettingsBlock::kFudgeFactor4, 5.0L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kFudgeFactor3, 4.0L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kFudgeFactor2, 3.0L, 0},
    {SettingsRow::Kind::Single, TSettingsBlock::kFudgeFactor1, 2.0L, 0},
}};

}  // namespace protocol
