#pragma once
// Little-endian fields at arbitrary offsets of a packed byte image.
// Fields are assembled byte by byte, so no unaligned access ever happens.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace protocol {

inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void WriteU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline void WriteU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A Single travels as its IEEE 754 bit pattern; signalling NaNs are kept as they are.
inline float ReadSingle(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(ReadU32(bytes, offset));
}

inline void WriteSingle(std::span<std::uint8_t> bytes, std::size_t offset, float value) {
  WriteU32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

}  // namespace protocol
