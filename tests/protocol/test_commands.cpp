// Each command sets exactly the bytes it names; the rest carry over.

#include "protocol/commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Buffer = std::array<std::uint8_t, USB::kBufferSize>;

// Bytes past the given head stay zero because b starts zeroed, so Expect({0x03}) is 0x03 followed
// by zeros. The copy has no bound check: head must fit in the buffer.
Buffer Expect(std::vector<std::uint8_t> head) {
  Buffer b{};
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

TEST(Commands, EachCommandSetsItsBytesAndLeavesTheRest) {
  Buffer out{};
  protocol::FetchBlock(out);
  EXPECT_EQ(out, Expect({0x03}));  // before any other command, bytes 1 to 5 are zero

  protocol::RequestStatus(out);
  EXPECT_EQ(out, Expect({0x01, 0x04, 0xAA, 0xFF, 0xFF, 0xAA}));
  // Only byte 0 changes here, so the expected bytes 1 to 5 are still those of the status request.
  protocol::FetchBlock(out);
  EXPECT_EQ(out, Expect({0x03, 0x04, 0xAA, 0xFF, 0xFF, 0xAA}));

  protocol::RequestSettings(out);
  EXPECT_EQ(out, Expect({0x01, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));
  protocol::FetchBlock(out);
  EXPECT_EQ(out, Expect({0x03, 0x04, 0xAA, 0xFF, 0xFF, 0x55}));

  // Index 46 lands in byte 3 and value 0x9C in byte 4.
  protocol::WriteSettingsByte(out, 46, 0x9C);
  EXPECT_EQ(out, Expect({0x01, 0x04, 0x55, 46, 0x9C, 0x55}));

  protocol::EndSettingsWrite(out);
  EXPECT_EQ(out, Expect({0x01, 0x04, 0x55, 0xFF, 0xFF, 0x55}));
}

TEST(Commands, BytesBeyondTheHeaderAreNeverTouched) {
  Buffer out{};
  // A nonzero fill, so a command that cleared the whole buffer would be caught.
  out.fill(0x7E);
  protocol::RequestStatus(out);
  protocol::WriteSettingsByte(out, 0, 0);
  protocol::EndSettingsWrite(out);
  protocol::FetchBlock(out);
  for (std::size_t i = 6; i < out.size(); ++i) EXPECT_EQ(out[i], 0x7E) << i;
}

}  // namespace
