/*
 * Holds a status report as its raw bytes and decodes a field each time its getter is called. There
 * are no setters: whoever fills the block copies or writes into `bytes`, and the getters then show
 * the new content at once. The offsets are the wire layout, so a change to one must match what the
 * controller sends.
 */
#pragma once
// The 49-byte status block the controller reports: packed, little-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_fields.h"

namespace protocol {

struct TStatusBlock {
  static constexpr std::size_t kSize = 49;

  // Field offsets; bytes 0 to 2 are not interpreted.
  static constexpr std::size_t kCell1Raw = 3;
  // Raw counts are two bytes each, hence steps of 2 up to offset 11; the voltages from 13 on are
  // four-byte Singles.
  static constexpr std::size_t kCell2Raw = 5;
  static constexpr std::size_t kCell3Raw = 7;
  static constexpr std::size_t kCell4Raw = 9;
  static constexpr std::size_t kTemperatureRaw = 11;
  static constexpr std::size_t kCell1Voltage = 13;
  static constexpr std::size_t kCell2Voltage = 17;
  static constexpr std::size_t kCell3Voltage = 21;
  static constexpr std::size_t kCell4Voltage = 25;
  static constexpr std::size_t kBatteryVoltage = 29;
  static constexpr std::size_t kTemperature = 33;
  // The temperature takes only byte 33, so this Single starts at 34.
  static constexpr std::size_t kHighestCellVoltage = 34;
  static constexpr std::size_t kLowestCellVoltage = 38;
  static constexpr std::size_t kHighestCell = 42;
  static constexpr std::size_t kLowestCell = 43;
  // The simulated controller puts a cell number from 1 to 4 here, or 0 for a channel that bleeds
  // nothing.
  static constexpr std::size_t kBalancer1Cell = 44;
  static constexpr std::size_t kBalancer2Cell = 45;
  // Two bytes, 46 and 47, which leaves 48 as the last byte of the block.
  static constexpr std::size_t kBalancingDuration = 46;
  static constexpr std::size_t kStateFlags = 48;

  // Separate bits of StateFlags, to be tested with a mask: 0x05 means balancing and fault
  // together, without the warning bit.
  static constexpr std::uint8_t kBalancingBit = 0x01;
  static constexpr std::uint8_t kWarningBit = 0x02;
  static constexpr std::uint8_t kFaultBit = 0x04;

  // Zeros until filled, so a fresh block reads as 0 volts and no flags set.
  std::array<std::uint8_t, kSize> bytes{};

  std::uint16_t Cell1Raw() const { return ReadU16(bytes, kCell1Raw); }
  std::uint16_t Cell2Raw() const { return ReadU16(bytes, kCell2Raw); }
  std::uint16_t Cell3Raw() const { return ReadU16(bytes, kCell3Raw); }
  std::uint16_t Cell4Raw() const { return ReadU16(bytes, kCell4Raw); }
  std::uint16_t TemperatureRaw() const { return ReadU16(bytes, kTemperatureRaw); }
  float Cell1Voltage() const { return ReadSingle(bytes, kCell1Voltage); }
  float Cell2Voltage() const { return ReadSingle(bytes, kCell2Voltage); }
  float Cell3Voltage() const { return ReadSingle(bytes, kCell3Voltage); }
  float Cell4Voltage() const { return ReadSingle(bytes, kCell4Voltage); }
  float BatteryVoltage() const { return ReadSingle(bytes, kBatteryVoltage); }
  // The cast brings back the sign: byte 0xF6 reads as -10, not 246.
  std::int8_t Temperature() const { return static_cast<std::int8_t>(bytes[kTemperature]); }
  float HighestCellVoltage() const { return ReadSingle(bytes, kHighestCellVoltage); }
  float LowestCellVoltage() const { return ReadSingle(bytes, kLowestCellVoltage); }
  std::uint8_t HighestCell() const { return bytes[kHighestCell]; }
  std::uint8_t LowestCell() const { return bytes[kLowestCell]; }
  std::uint8_t Balancer1Cell() const { return bytes[kBalancer1Cell]; }
  std::uint8_t Balancer2Cell() const { return bytes[kBalancer2Cell]; }
  std::uint16_t BalancingDuration() const { return ReadU16(bytes, kBalancingDuration); }
  std::uint8_t StateFlags() const { return bytes[kStateFlags]; }
};

}  // namespace protocol
