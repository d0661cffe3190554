// The simulated controller, driven by the protocol's own commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "sim/controller_model.h"

namespace {

using protocol::TSettingsBlock;
using protocol::TStatusBlock;

// A host that builds commands in its own OutBuffer, as the window does.
struct Host {
  explicit Host(std::uint32_t seed = 1) : model(seed) {}

  // Passes on whatever the last protocol call left in `out`. An empty result means the controller
  // stayed silent, which differs from a reply whose length byte is 0.
  std::optional<sim::Payload> Send() { return model.HandleCommand(out); }

  // A missing reply is recorded as a failure and replaced by a zeroed payload, so callers can go
  // on to read its length byte: it is 0, and their own size checks fail as well.
  sim::Payload Fetch() {
    protocol::FetchBlock(out);
    auto reply = Send();
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(sim::Payload{});
  }

  // A read takes two commands: the request selects the block and the fetch collects it. Each call
  // also moves the simulation on by one poll of 0.8 s, so a test that needs the state to hold
  // still uses `model.CurrentStatus()` instead.
  TStatusBlock ReadStatus() {
    protocol::RequestStatus(out);
    Send();
    const sim::Payload reply = Fetch();
    EXPECT_EQ(reply[protocol::kReplyLengthByte], TStatusBlock::kSize);
    TStatusBlock status;
    protocol::UnpackReply(reply, status.bytes);
    return status;
  }

  TSettingsBlock ReadSettings() {
    protocol::RequestSettings(out);
    Send();
    const sim::Payload reply = Fetch();
    EXPECT_EQ(reply[protocol::kReplyLengthByte], TSettingsBlock::kSize);
    TSettingsBlock settings;
    protocol::UnpackReply(reply, settings.bytes);
    return settings;
  }

  // Sends one command per byte, which the controller only gathers. The end command makes them the
  // current settings, so leaving it out would leave `Settings()` as it was.
  void WriteSettings(const TSettingsBlock& block) {
    for (std::size_t i = 0; i < TSettingsBlock::kSize; ++i) {
      protocol::WriteSettingsByte(out, static_cast<std::uint8_t>(i), block.bytes[i]);
      Send();
    }
    protocol::EndSettingsWrite(out);
    Send();
  }

  sim::ControllerModel model;
  std::array<std::uint8_t, 64> out{};
};

// The calibration calculator's rule: measured stack / reported stack x start value,
// sent as the settings table shows it (four decimals).
void Calibrate(Host& host) {
  // Read before the true voltages are summed: the poll moves a drifting battery on, and the sums
  // below must belong to the same moment as this reading.
  const TStatusBlock st = host.ReadStatus();
  const auto& v = host.model.TrueCellVoltages();
  // Running sums from the bottom of the stack. With all cells at 3.30 V they are 3.3, 6.6, 9.9 and
  // 13.2.
  const long double m1 = v[0], m2 = m1 + v[1], m3 = m2 + v[2], m4 = m3 + v[3];
  const long double d4 = st.BatteryVoltage();
  const long double d3 = (static_cast<long double>(st.Cell3Voltage()) + st.Cell2Voltage()) + st.Cell1Voltage();
  const long double d2 = static_cast<long double>(st.Cell2Voltage()) + st.Cell1Voltage();
  const long double d1 = st.Cell1Voltage();
  // Rounds to four decimals: 5.038168 becomes 50381.68, then 50382, then 5.0382.
  auto asShown = [](long double f) { return static_cast<float>(std::round(f * 1e4L) / 1e4L); };
  // Starts from the current block so that the thresholds, markers and pass-through bytes are
  // written back unchanged.
  TSettingsBlock s = host.model.Settings();
  // The constants 5, 4, 3 and 2 are the start values, so the result is right only while the
  // controller still runs on them. A second calibration would have to multiply by the factors then
  // in use. A true stack of 13.2 V reported as 13.1 V gives 13.2 / 13.1 x 5, shown as 5.0382.
  s.SetFudgeFactor4(asShown(m4 / d4 * 5));
  s.SetFudgeFactor3(asShown(m3 / d3 * 4));
  s.SetFudgeFactor2(asShown(m2 / d2 * 3));
  s.SetFudgeFactor1(asShown(m1 / d1 * 2));
  host.WriteSettings(s);
}

std::array<float, 4> Cells(const TStatusBlock& st) {
  return {st.Cell1Voltage(), st.Cell2Voltage(), st.Cell3Voltage(), st.Cell4Voltage()};
}

TEST(ControllerModel, StatusRequestThenFetchYieldsStatusBlock) {
  Host host;
  protocol::RequestStatus(host.out);
  const auto ack = host.Send();
  // Must stop the test here, since the next line dereferences the optional.
  ASSERT_TRUE(ack.has_value());
  EXPECT_EQ((*ack)[protocol::kReplyLengthByte], 0);

  const sim::Payload reply = host.Fetch();
  ASSERT_EQ(reply[protocol::kReplyLengthByte], TStatusBlock::kSize);
  TStatusBlock st;
  protocol::UnpackReply(reply, st.bytes);
  EXPECT_EQ(st.bytes, host.model.CurrentStatus().bytes);  // no step between request and fetch

  const auto cells = Cells(st);
  float sum = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_GT(cells[k], 3.1f);
    EXPECT_LT(cells[k], 3.5f);
    // The tolerance is wide because this controller has not been calibrated; after a calibration
    // the readings are held to 0.001 V.
    EXPECT_NEAR(cells[k], host.model.TrueCellVoltages()[k], 0.1f);
    sum += cells[k];
  }
  EXPECT_NEAR(st.BatteryVoltage(), sum, 1e-4f);
  EXPECT_GE(st.Temperature(), 20);
  EXPECT_LE(st.Temperature(), 32);
  EXPECT_GT(st.TemperatureRaw(), 0);
  for (auto raw : {st.Cell1Raw(), st.Cell2Raw(), st.Cell3Raw(), st.Cell4Raw()}) EXPECT_GT(raw, 40000);
  // These four checks end the test on failure because the cell numbers, counted from 1, are used
  // below as indexes less one. A 0 would index far outside the array.
  ASSERT_GE(st.HighestCell(), 1);
  ASSERT_LE(st.HighestCell(), 4);
  ASSERT_GE(st.LowestCell(), 1);
  ASSERT_LE(st.LowestCell(), 4);
  // Compared exactly: the block repeats the cell's own reading rather than a separately computed
  // one.
  EXPECT_EQ(st.HighestCellVoltage(), cells[st.HighestCell() - 1]);
  EXPECT_EQ(st.LowestCellVoltage(), cells[st.LowestCell() - 1]);
  for (float c : cells) {
    EXPECT_LE(c, st.HighestCellVoltage());
    EXPECT_GE(c, st.LowestCellVoltage());
  }
  const bool balancing = st.StateFlags() & TStatusBlock::kBalancingBit;
  // Balancer cell 0 stands for no cell, so the flag and the first balancer have to agree.
  EXPECT_EQ(balancing, st.Balancer1Cell() != 0);
  EXPECT_EQ(st.StateFlags() & (TStatusBlock::kWarningBit | TStatusBlock::kFaultBit), 0);
}

TEST(ControllerModel, FetchWithNoRequestAnswersLengthZero) {
  Host host;
  // The controller does answer here, with an empty payload; only a silent one gives no reply.
  EXPECT_EQ(host.Fetch()[protocol::kReplyLengthByte], 0);
  host.ReadStatus();
  EXPECT_EQ(host.Fetch()[protocol::kReplyLengthByte], 0);  // the request was consumed
}

TEST(ControllerModel, InitialSettingsArePlausible) {
  const TSettingsBlock s = Host().ReadSettings();
  EXPECT_EQ(s.LeadMarker(), 0x55);
  EXPECT_EQ(s.TailMarker(), 0x55);
  EXPECT_EQ(s.FudgeFactor1(), 2.0f);
  EXPECT_EQ(s.FudgeFactor4(), 5.0f);
  EXPECT_EQ(s.WarningCellVoltage(), 3.5f);
  EXPECT_EQ(s.MaxBalancingDuration(), 300);
  bool passThroughSet = false;
  for (std::size_t i = 0; i < TSettingsBlock::kPassThroughSize; ++i)
    passThroughSet |= s.bytes[TSettingsBlock::kPassThroughBytes + i] != 0;
  EXPECT_TRUE(passThroughSet);
}

TEST(ControllerModel, FullWriteThenReadReturnsTheBlockWritten) {
  Host host;
  TSettingsBlock written;
  // Gives each byte a value of its own, so one stored at the wrong index shows up. The markers are
  // overwritten too: the controller keeps the block as written.
  for (std::size_t i = 0; i < TSettingsBlock::kSize; ++i) written.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  host.WriteSettings(written);
  EXPECT_EQ(host.model.Settings().bytes, written.bytes);
  EXPECT_EQ(host.ReadSettings().bytes, written.bytes);
}

TEST(ControllerModel, PartialWriteKeepsUnwrittenBytesAndCommitsOnlyAtEnd) {
  Host host;
  const TSettingsBlock before = host.model.Settings();
  TSettingsBlock expected = before;
  protocol::WriteSingle(expected.bytes, TSettingsBlock::kWarningCellVoltage, 3.45f);
  // Sends just the four bytes of this one float. The comparison of whole blocks after the end
  // command then shows that the other bytes survived.
  for (std::size_t i = TSettingsBlock::kWarningCellVoltage; i < TSettingsBlock::kWarningCellVoltage + 4; ++i) {
    protocol::WriteSettingsByte(host.out, static_cast<std::uint8_t>(i), expected.bytes[i]);
    host.Send();
  }
  EXPECT_EQ(host.model.Settings().bytes, before.bytes);  // nothing committed yet
  protocol::EndSettingsWrite(host.out);
  host.Send();
  EXPECT_EQ(host.model.Settings().bytes, expected.bytes);
  EXPECT_EQ(host.ReadSettings().WarningCellVoltage(), 3.45f);
}

TEST(ControllerModel, SilentControllerAnswersNothingAndIgnoresCommands) {
  Host host;
  host.model.answering = false;
  protocol::RequestStatus(host.out);
  EXPECT_FALSE(host.Send().has_value());
  protocol::FetchBlock(host.out);
  EXPECT_FALSE(host.Send().has_value());
  protocol::WriteSettingsByte(host.out, 1, 0);
  EXPECT_FALSE(host.Send().has_value());
  protocol::EndSettingsWrite(host.out);
  EXPECT_FALSE(host.Send().has_value());
  EXPECT_EQ(host.model.Settings().FudgeFactor1(), 2.0f);

  host.model.answering = true;
  EXPECT_EQ(host.Fetch()[protocol::kReplyLengthByte], 0);  // the lost request left nothing to fetch
}

// Builds a new host on each call, so two runs with one seed start from the same state and share
// nothing but the seed.
std::vector<sim::Payload> Session(std::uint32_t seed) {
  Host host(seed);
  std::vector<sim::Payload> replies;
  for (int i = 0; i < 60; ++i) {
    protocol::RequestStatus(host.out);
    host.Send();
    replies.push_back(host.Fetch());
  }
  return replies;
}

TEST(ControllerModel, SameSeedSameReplies) {
  EXPECT_EQ(Session(7), Session(7));
  EXPECT_NE(Session(7), Session(8));
}

TEST(ControllerModel, CalibrationFromTrueVoltagesMakesReadingsMatch) {
  Host host(3);
  const TStatusBlock before = host.ReadStatus();
  float worstBefore = 0;
  for (std::size_t k = 0; k < 4; ++k)
    worstBefore = std::max(worstBefore, std::fabs(Cells(before)[k] - host.model.TrueCellVoltages()[k]));
  EXPECT_GT(worstBefore, 0.002f);  // an uncalibrated controller is visibly off

  Calibrate(host);
  EXPECT_NE(host.model.Settings().FudgeFactor4(), 5.0f);
  for (int poll = 0; poll < 5; ++poll) {  // the truth drifts; the readings follow it
    const TStatusBlock after = host.ReadStatus();
    const auto& truth = host.model.TrueCellVoltages();
    float stack = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Rounding a factor to four decimals costs little against this limit: 0.00005 off a factor
      // of 5 shifts a 13.2 V stack by about 0.00013 V. A cell read as the difference of two stacks
      // can carry the error of both.
      EXPECT_NEAR(Cells(after)[k], truth[k], 0.001f) << "cell " << k + 1;
      stack += truth[k];
    }
    EXPECT_NEAR(after.BatteryVoltage(), stack, 0.001f);
  }
}

TEST(ControllerModel, WarningAndFaultFollowThresholds) {
  Host host;
  Calibrate(host);
  // The mask keeps the warning and fault bits and drops the balancing bit, which the uneven cells
  // set below could raise.
  auto flags = [&] { return host.model.CurrentStatus().StateFlags() & 0x06; };

  host.model.SetTrueCellVoltages({3.30f, 3.30f, 3.30f, 3.30f});
  host.model.SetTrueTemperature(25.0f);
  EXPECT_EQ(flags(), 0);
  // 3.55 V lies above the 3.5 V warning threshold but below the fault threshold. The 3.65 V
  // further down passes both, and a fault is reported together with the warning.
  host.model.SetTrueCellVoltages({3.30f, 3.55f, 3.30f, 3.30f});
  EXPECT_EQ(flags(), TStatusBlock::kWarningBit);
  host.model.SetTrueCellVoltages({3.30f, 3.30f, 3.30f, 3.65f});
  EXPECT_EQ(flags(), TStatusBlock::kWarningBit | TStatusBlock::kFaultBit);

  host.model.SetTrueCellVoltages({3.30f, 3.30f, 3.30f, 3.30f});
  host.model.SetTrueTemperature(45.0f);
  EXPECT_EQ(flags(), TStatusBlock::kWarningBit);
  host.model.SetTrueTemperature(55.0f);
  EXPECT_EQ(flags(), TStatusBlock::kWarningBit | TStatusBlock::kFaultBit);

  TSettingsBlock s = host.model.Settings();  // raise the fault temperature: the fault clears
  // At 55 degrees the battery is now under the fault limit of 60 but still over the warning limit,
  // so only the fault bit goes.
  s.bytes[TSettingsBlock::kFaultTemperature] = 60;
  host.WriteSettings(s);
  EXPECT_EQ(flags(), TStatusBlock::kWarningBit);
}

TEST(ControllerModel, BalancingStartsOnSpreadBleedsTheHighestCellAndEnds) {
  Host host;
  Calibrate(host);
  host.model.SetTrueCellVoltages({3.30f, 3.30f, 3.30f, 3.30f});
  for (int i = 0; i < 60 && (host.model.CurrentStatus().StateFlags() & TStatusBlock::kBalancingBit); ++i)
    host.model.Step();  // let any cycle from calibration run out
  TStatusBlock st = host.model.CurrentStatus();
  ASSERT_EQ(st.StateFlags() & TStatusBlock::kBalancingBit, 0);
  EXPECT_EQ(st.Balancer1Cell(), 0);
  EXPECT_EQ(st.Balancer2Cell(), 0);

  // Cells 2 and 4 stand 0.12 V and 0.10 V above the others, so the first balancer takes cell 2 and
  // the second cell 4.
  host.model.SetTrueCellVoltages({3.30f, 3.42f, 3.30f, 3.40f});
  st = host.ReadStatus();
  ASSERT_NE(st.StateFlags() & TStatusBlock::kBalancingBit, 0);
  EXPECT_EQ(st.Balancer1Cell(), 2);
  EXPECT_EQ(st.Balancer2Cell(), 4);
  EXPECT_EQ(st.BalancingDuration(), 0);

  // Copied as a value before the polls, since the model's own voltages change underneath.
  const float startCell2 = host.model.TrueCellVoltages()[1];
  for (int i = 0; i < 50; ++i) st = host.ReadStatus();
  EXPECT_EQ(st.BalancingDuration(), 40);  // 50 polls of 0.8 s
  EXPECT_LT(host.model.TrueCellVoltages()[1], startCell2 - 0.01f);

  // The bound of 400 polls is 320 s, longer than the 300 s of MaxBalancingDuration, so balancing
  // that never stops fails the check below instead of looping forever.
  for (int i = 0; i < 400 && (st.StateFlags() & TStatusBlock::kBalancingBit); ++i) st = host.ReadStatus();
  EXPECT_EQ(st.StateFlags() & TStatusBlock::kBalancingBit, 0);  // within MaxBalancingDuration
  EXPECT_EQ(st.Balancer1Cell(), 0);
}

}  // namespace

namespace {

TEST(ControllerModel, AtRestTheCellsKeepTheirVoltagesAndAStackOffsetIsAddedAfterTheFactor) {
  Host host(5);
  // Without this, each poll would move the voltages, and the readings compared below would differ
  // by more than the offset.
  host.model.drifting = false;
  const std::array<float, 4> truth{3.30f, 3.31f, 3.29f, 3.30f};  // no spread to balance
  host.model.SetTrueCellVoltages(truth);
  const TStatusBlock plain = host.ReadStatus();
  for (int poll = 0; poll < 5; ++poll) host.ReadStatus();
  EXPECT_EQ(host.model.TrueCellVoltages(), truth);

  // Index 1 is the stack of cells 1 and 2. Cell 2 is that stack less cell 1 and so rises by 0.01
  // V, while the whole battery has its own channel and stays put.
  host.model.stackOffset = {0, 0.01, 0, 0};  // on the channel of cells 1 to 2
  const TStatusBlock offset = host.ReadStatus();
  EXPECT_FLOAT_EQ(offset.Cell1Voltage(), plain.Cell1Voltage());
  EXPECT_NEAR(offset.Cell2Voltage() - plain.Cell2Voltage(), 0.01, 1e-6);
  EXPECT_NEAR(offset.Cell3Voltage() - plain.Cell3Voltage(), -0.01, 1e-6);  // cell 3 is cells 1-3 less cells 1-2
  EXPECT_FLOAT_EQ(offset.BatteryVoltage(), plain.BatteryVoltage());

  // Doubling the factor doubles the reading but not the offset.
  TSettingsBlock doubled = host.model.Settings();
  doubled.SetFudgeFactor2(2 * doubled.FudgeFactor2());
  host.WriteSettings(doubled);
  const TStatusBlock scaled = host.ReadStatus();
  const double stack2 = static_cast<double>(offset.Cell1Voltage()) + offset.Cell2Voltage();
  const double scaledStack2 = static_cast<double>(scaled.Cell1Voltage()) + scaled.Cell2Voltage();
  // With a plain stack of 6.61 V the offset reading is 6.62 V. Doubling the factor gives 2 x 6.61
  // + 0.01 = 13.23 V; an offset added before the factor would give 13.24 V.
  EXPECT_NEAR(scaledStack2, 2 * (stack2 - 0.01) + 0.01, 1e-5);
}

}  // namespace

// The demo's pack stays put for its still span, long enough for a
// calibration's readings and its check, and charges once its cycle runs.
TEST(ControllerModelDemo, StaysStillThenCharges) {
  sim::ControllerModel model;
  model.StartDemo(1);
  // `auto` makes a copy here, which the loop needs: a reference would follow the model and always
  // compare equal.
  const auto start = model.TrueCellVoltages();
  const float temperature = model.TrueTemperature();
  for (const float v : start) EXPECT_NEAR(v, 3.30f, 0.005f);
  const protocol::TStatusBlock first = model.CurrentStatus();
  for (std::uint64_t step = 0; step < sim::ControllerModel::kDemoStillSteps; ++step) {
    model.Step();
    ASSERT_EQ(model.TrueCellVoltages(), start) << "moved at step " << step;
    ASSERT_EQ(model.TrueTemperature(), temperature);
  }
  EXPECT_EQ(model.CurrentStatus().StateFlags() & protocol::TStatusBlock::kBalancingBit, 0) << "balancing at rest";
  // Exact equality holds because at rest the reading, too, repeats without any change.
  EXPECT_EQ(model.CurrentStatus().Cell1Voltage(), first.Cell1Voltage());

  // Then the cycle from its start: its opening rest, and half way through a charge.
  for (std::uint64_t step = 0; step < sim::ChargeCycle::kStepsPerCycle / 2; ++step) model.Step();
  float highest = 0;
  for (const float v : model.TrueCellVoltages()) highest = std::max(highest, v);
  EXPECT_GT(highest, 3.33f) << "the pack did not charge after its still span";
}

// A knob short enough to test: the still span ends where it is told to.
TEST(ControllerModelDemo, TheStillSpanIsAKnob) {
  sim::ControllerModel model;
  // The second argument is the number of still steps: steps 1 to 3 leave the voltages alone and
  // step 4 is the first to move them.
  model.StartDemo(1, 3);
  const auto start = model.TrueCellVoltages();
  for (int step = 0; step < 3; ++step) model.Step();
  EXPECT_EQ(model.TrueCellVoltages(), start);
  model.Step();
  EXPECT_NE(model.TrueCellVoltages(), start);
}
