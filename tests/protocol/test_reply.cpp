// Unpacking a reply copies N payload bytes over the start of a block, never past it.

#include "protocol/reply.h"

#include <gtest/gtest.h>

#include <ostream>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace {

protocol::TReply ReplyWithLength(std::uint8_t length) {
  protocol::TReply reply{};
  reply[1] = length;
  for (std::size_t i = 2; i < reply.size(); ++i) reply[i] = static_cast<std::uint8_t>(i);
  return reply;
}

struct UnpackCase {
  std::uint8_t length;
  std::size_t expectedCopied;
};
// ctest lists a case by its length byte, not by its bytes.
void PrintTo(const UnpackCase& c, std::ostream* os) { *os << "length " << int{c.length}; }

class UnpackTest : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackTest, CopiesAtMostTheBlockAndKeepsTheRest) {
  const auto [length, expected] = GetParam();
  // A guard region behind the block shows that nothing is written past it.
  std::array<std::uint8_t, protocol::TStatusBlock::kSize + 8> memory{};
  memory.fill(0xCC);
  std::span<std::uint8_t> block(memory.data(), protocol::TStatusBlock::kSize);

  EXPECT_EQ(protocol::UnpackReply(ReplyWithLength(length), block), expected);
  for (std::size_t i = 0; i < memory.size(); ++i) {
    const std::uint8_t want = i < expected ? static_cast<std::uint8_t>(i + 2) : 0xCC;
    EXPECT_EQ(memory[i], want) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnpackTest,
                         ::testing::Values(UnpackCase{0, 0}, UnpackCase{20, 20}, UnpackCase{49, 49},
                                           UnpackCase{50, 49}, UnpackCase{255, 49}));

TEST(Unpack, SettingsBlockTakesAtMost47Bytes) {
  protocol::TSettingsBlock block;
  EXPECT_EQ(protocol::UnpackReply(ReplyWithLength(62), block.bytes), 47u);
  EXPECT_EQ(block.TailMarker(), 48);  // payload byte 46 sits at reply byte 48
}

}  // namespace
