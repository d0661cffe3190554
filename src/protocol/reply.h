#pragma once
// Unpacking a fetch reply: byte 1 is the payload length N, the payload starts at byte 2.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace protocol {

inline constexpr std::size_t kReplySize = 64;
inline constexpr std::size_t kReplyLengthByte = 1;
inline constexpr std::size_t kReplyPayloadStart = 2;
using TReply = std::array<std::uint8_t, kReplySize>;

// Copies N payload bytes over the start of `block`, never more than the block
// holds (nor than the reply carries). A length above the block's size is used
// for its first bytes rather than set aside: the block is then wholly new.
// Returns the number of bytes copied.
inline std::size_t UnpackReply(const TReply& reply, std::span<std::uint8_t> block) {
  const std::size_t announced = reply[kReplyLengthByte];
  const std::size_t available = kReplySize - kReplyPayloadStart;
  const std::size_t count = std::min({announced, block.size(), available});
  std::copy_n(reply.begin() + kReplyPayloadStart, count, block.begin());
  return count;
}

}  // namespace protocol
