// The status display through the polling cycle: what a fetch's reply leaves
// in the status table and in StatusBlock.

#include <gtest/gtest.h>

#include <QString>

#include "form_fixture.h"
#include "protocol/byte_fields.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

using protocol::TStatusBlock;

std::vector<std::string> StatusColumn(const ui::TMainForm& form) {
  std::vector<std::string> texts;
  for (int row = 0; row < 12; ++row) texts.push_back(ui::CellString(*form.StateStringGrid, 1, row));
  return texts;
}

// A controller that answers every fetch with the next scripted payload.
struct ScriptedController {
  std::vector<sim::Payload> fetchReplies;
  std::size_t next = 0;
  sim::Responder Responder() {
    return [this](std::span<const std::uint8_t, 64> command) -> std::optional<sim::Payload> {
      if (command[0] != 0x03 || next >= fetchReplies.size()) return sim::Payload{};
      return fetchReplies[next++];
    };
  }
};

sim::Payload StatusReply(const TStatusBlock& block, std::uint8_t length) {
  sim::Payload reply{};
  reply[0] = 0x03;
  reply[1] = length;
  std::copy(block.bytes.begin(), block.bytes.end(), reply.begin() + 2);
  return reply;
}

TStatusBlock Block(float cellVoltage, std::uint8_t flags) {
  TStatusBlock b;
  for (std::size_t offset : {TStatusBlock::kCell1Voltage, TStatusBlock::kCell2Voltage, TStatusBlock::kCell3Voltage,
                             TStatusBlock::kCell4Voltage}) {
    protocol::WriteSingle(b.bytes, offset, cellVoltage);
  }
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 4 * cellVoltage);
  b.bytes[TStatusBlock::kStateFlags] = flags;
  return b;
}

TEST(StatusDisplay, FillsFromTheSecondTickOfALiveController) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(1);
  EXPECT_EQ(StatusColumn(rig.form), std::vector<std::string>(12, ""));
  rig.Ticks(1);
  const auto texts = StatusColumn(rig.form);
  EXPECT_EQ(texts[0].size(), 5u) << texts[0];  // e.g. 13.21
  EXPECT_NE(texts[4].find("   ["), std::string::npos);
  EXPECT_TRUE(texts[11] == "Idling" || texts[11].rfind("Balancing cells", 0) == 0) << texts[11];
}

TEST(StatusDisplay, PartialPayloadsChangeOnlyTheirBytes) {
  ScriptedController controller;
  const TStatusBlock first = Block(1.0f, 0x02);
  TStatusBlock second = Block(3.5f, 0x00);
  controller.fetchReplies = {StatusReply(first, 49), StatusReply(second, 20), StatusReply(second, 0),
                             StatusReply(second, 200)};
  FormRig rig;
  rig.AddAdapter(controller.Responder());
  rig.Ticks(2);
  EXPECT_EQ(rig.form.StatusBlock.bytes, first.bytes);
  EXPECT_EQ(StatusColumn(rig.form)[11], "Idling, WARNING");

  // 20 bytes: Cell1Voltage is new, Cell2Voltage takes new bytes 17 to 19 and keeps its old byte 20.
  rig.Ticks(1);
  TStatusBlock expected = first;
  std::copy_n(second.bytes.begin(), 20, expected.bytes.begin());
  EXPECT_EQ(rig.form.StatusBlock.bytes, expected.bytes);
  EXPECT_EQ(StatusColumn(rig.form)[4], "3.50   [0]");
  // Cell2Voltage: new bytes 00 00 60 and the old high byte 3F make 0x3F600000, 0.875.
  EXPECT_EQ(StatusColumn(rig.form)[3], "0.88   [0]");
  EXPECT_EQ(StatusColumn(rig.form)[11], "Idling, WARNING");

  // Length 0 leaves the block; the texts are written again from it.
  const auto before = StatusColumn(rig.form);
  rig.Ticks(1);
  EXPECT_EQ(rig.form.StatusBlock.bytes, expected.bytes);
  EXPECT_EQ(StatusColumn(rig.form), before);

  // A length beyond the block replaces it whole and no more: the warning mark goes.
  rig.Ticks(1);
  EXPECT_EQ(rig.form.StatusBlock.bytes, second.bytes);
  EXPECT_EQ(StatusColumn(rig.form)[11], "Idling");
  EXPECT_EQ(StatusColumn(rig.form)[0], "14.00");
}

TEST(StatusDisplay, AFailedFetchLeavesEveryTextAsItWas) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(2);
  const auto shown = StatusColumn(rig.form);
  const auto block = rig.form.StatusBlock.bytes;
  rig.bus.Faults(sim::kAdapterPath).readFails = true;
  rig.Ticks(1);
  EXPECT_EQ(StatusColumn(rig.form), shown);
  EXPECT_EQ(rig.form.StatusBlock.bytes, block);
  rig.bus.Unplug(sim::kAdapterPath);
  rig.Ticks(2);
  EXPECT_EQ(StatusColumn(rig.form), shown);
}

TEST(StatusDisplay, SignallingNanShowsAsNanWithoutAnError) {
  TStatusBlock block = Block(3.3f, 0x00);
  protocol::WriteU32(block.bytes, TStatusBlock::kBatteryVoltage, 0x7F800001u);
  ScriptedController controller;
  controller.fetchReplies = {StatusReply(block, 49)};
  FormRig rig;
  rig.AddAdapter(controller.Responder());
  rig.Ticks(2);
  EXPECT_EQ(StatusColumn(rig.form)[0], "NAN");
  EXPECT_TRUE(rig.reportedErrors.empty());
}

}  // namespace
}  // namespace uitest
