#pragma once
// Bytes as people read them in a settings dump or a message.

#include <cstdint>
#include <span>
#include <string>

namespace model {

// Two-digit upper-case hex, blank-separated: "55 00 A0".
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace model
