// The simulated bus itself: the trace, unplugged devices, silent responders
// and faults held for a while.

#include "sim/simulated_bus.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Ignores the command and answers with mark in payload byte 0, which the reader finds in report
// byte 1, since report byte 0 comes before the payload.
sim::Responder Constant(std::uint8_t mark) {
  return [mark](std::span<const std::uint8_t, 64>) {
    sim::Payload reply{};
    reply[0] = mark;
    return std::optional<sim::Payload>(reply);
  };
}

TEST(SimulatedBus, TraceRecordsEveryWrittenReportWithItsTime) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock, sim::TraceMode::On);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Constant(9)});
  ASSERT_EQ(bus.ListInterfaces(), 1u);
  auto device = bus.Open("sim:a");
  ASSERT_TRUE(device);

  platform::Report report{};
  report[1] = 0x03;
  clock.Advance(5s);
  // A full report is 65 bytes: one leading byte and the 64 of the payload.
  ASSERT_EQ(device->Write(report), 65u);
  ASSERT_EQ(bus.Trace().size(), 1u);
  EXPECT_EQ(bus.Trace()[0].Payload()[0], 0x03);
  // The manual clock starts at the zero time point, so the time recorded equals the 5 s it was
  // advanced.
  EXPECT_EQ(bus.Trace()[0].time - platform::TimePoint{}, 5s);

  platform::Report in{};
  const auto result = device->Read(in, 250ms);
  EXPECT_EQ(result.kind, platform::ReadResult::Kind::Received);
  EXPECT_EQ(result.count, 65u);
  EXPECT_EQ(in[1], 9);
}

// The demo's bus: the device still gets every report and answers it, but
// nothing is kept, however long the run.
TEST(SimulatedBus, WithoutATraceReportsStillReachTheDeviceAndNothingIsKept) {
  platform::ManualClock clock;
  // Leaving out the trace mode means no trace.
  sim::SimulatedBus bus(clock);
  int commands = 0;
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", [&commands](std::span<const std::uint8_t, 64> command) {
                   ++commands;
                   sim::Payload reply{};
                   reply[0] = command[0];
                   return std::optional<sim::Payload>(reply);
                 }});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  platform::Report report{};
  for (std::uint8_t command = 1; command <= 3; ++command) {
    report[1] = command;
    ASSERT_EQ(device->Write(report), 65u);
    platform::Report in{};
    // Reading after each write keeps the queue empty, so each reply can be matched to the command
    // just sent.
    ASSERT_EQ(device->Read(in, 250ms).kind, platform::ReadResult::Kind::Received);
    EXPECT_EQ(in[1], command);
  }
  EXPECT_EQ(commands, 3);
  EXPECT_TRUE(bus.Trace().empty());
}

TEST(SimulatedBus, UnpluggedDeviceFailsItsOpenHandleAndLeavesTheListing) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Constant(1)});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  bus.Unplug("sim:a");

  platform::Report report{};
  // A failed write returns an empty result, not a count of 0, and the reason is left with the bus.
  EXPECT_FALSE(device->Write(report));
  EXPECT_EQ(bus.LastErrorText(), "No such device");
  EXPECT_TRUE(device->IsOpen());  // the handle stays open until it is closed
  EXPECT_EQ(bus.ListInterfaces(), 0u);
  EXPECT_EQ(bus.Open("sim:a"), nullptr);
}

// A fault held for a while clears by itself once the clock has passed its end.
TEST(SimulatedBus, AHeldFaultClearsByItselfAtItsEnd) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Constant(9)});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  platform::Report report{};

  bus.Faults("sim:a").writeFails = true;
  // The end is exclusive: the write still fails at 1999 ms and succeeds at exactly 2000 ms.
  bus.Faults("sim:a").until = clock.Now() + 2s;
  EXPECT_FALSE(device->Write(report));
  clock.Advance(1999ms);
  EXPECT_FALSE(device->Write(report));
  clock.Advance(1ms);
  EXPECT_EQ(device->Write(report), 65u);

  // Given an end time, unplugging reverts by itself as well, and the device is listed and can be
  // opened again without a call to plug it in.
  bus.Unplug("sim:a", clock.Now() + 2s);
  EXPECT_EQ(bus.ListInterfaces(), 0u);
  EXPECT_FALSE(bus.Open("sim:a"));
  clock.Advance(2s);
  EXPECT_EQ(bus.ListInterfaces(), 1u);
  EXPECT_TRUE(bus.Open("sim:a"));
}

TEST(SimulatedBus, SilentDeviceTimesOutAfterTheGivenWait) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock);
  // The empty responder makes a device that accepts writes but never answers.
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", {}});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  platform::Report report{};
  ASSERT_TRUE(device->Write(report));
  const auto before = clock.Now();
  EXPECT_EQ(device->Read(report, 250ms).kind, platform::ReadResult::Kind::TimedOut);
  // The wait passes on the manual clock: the read itself moves it on by the full timeout.
  EXPECT_EQ(clock.Now() - before, 250ms);
}

// Answers each report with its byte 1, so replies can be told apart.
sim::Responder Numbered() {
  return [](std::span<const std::uint8_t, 64> command) {
    sim::Payload reply{};
    reply[0] = command[1];
    return std::optional<sim::Payload>(reply);
  };
}

// The number travels from report byte 2 to command byte 1, since the payload starts one byte into
// the report. The responder puts it in reply byte 0, and the reader sees it in report byte 1.
platform::Report Numbered(std::uint8_t n) {
  platform::Report report{};
  report[2] = n;
  return report;
}

TEST(SimulatedBus, NoReplyQueuesNothingEvenForLaterReads) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock, sim::TraceMode::On);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Numbered()});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  bus.Faults("sim:a").noReply = true;
  ASSERT_TRUE(device->Write(Numbered(1)));
  // The fault counts at the time of the write: switching it off before the read does not bring the
  // lost reply back.
  bus.Faults("sim:a").noReply = false;
  platform::Report report{};
  EXPECT_EQ(device->Read(report, 250ms).kind, platform::ReadResult::Kind::TimedOut);
  EXPECT_EQ(device->Read(report, 10s).kind, platform::ReadResult::Kind::TimedOut);
  EXPECT_EQ(bus.Trace().size(), 1u);  // the command reached the controller
}

TEST(SimulatedBus, LateReplyArrivesAfterItsDelayAndHoldsUpTheLaterOnes) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Numbered()});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  auto& faults = bus.Faults("sim:a");
  faults.lateReply = true;
  faults.lateReplyDelay = 400ms;
  const auto sent = clock.Now();
  ASSERT_TRUE(device->Write(Numbered(1)));
  // Reply 1 is already due 400 ms after sending; switching the knob off affects only later writes.
  faults.lateReply = false;
  platform::Report report{};
  EXPECT_EQ(device->Read(report, 0ms).kind, platform::ReadResult::Kind::TimedOut);
  EXPECT_EQ(device->Read(report, 250ms).kind, platform::ReadResult::Kind::TimedOut);
  EXPECT_EQ(clock.Now() - sent, 250ms);

  ASSERT_TRUE(device->Write(Numbered(2)));  // answered at once, but after the late one
  // Of the 250 ms allowed, only 150 pass, because reply 1 falls due at 400 ms and the clock stood
  // at 250.
  EXPECT_EQ(device->Read(report, 250ms).kind, platform::ReadResult::Kind::Received);
  EXPECT_EQ(report[1], 1);
  EXPECT_EQ(clock.Now() - sent, 400ms);
  // Reply 2 was only held behind reply 1, so it can now be read without waiting.
  EXPECT_EQ(device->Read(report, 0ms).kind, platform::ReadResult::Kind::Received);
  EXPECT_EQ(report[1], 2);
  EXPECT_EQ(device->Read(report, 0ms).kind, platform::ReadResult::Kind::TimedOut);
}

TEST(SimulatedBus, UnreadRepliesQueueOnlyAsFarAsTheHidrawBufferHolds) {
  platform::ManualClock clock;
  sim::SimulatedBus bus(clock);
  bus.AddDevice({"sim:a", {1, 2}, "M", "P", Numbered()});
  bus.ListInterfaces();
  auto device = bus.Open("sim:a");
  // Each write succeeds even when the queue is full; only the reply is dropped. The counter is one
  // byte, so the capacity plus 6 must stay below 255 for the loop to end.
  for (std::uint8_t n = 1; n <= sim::kInputQueueCapacity + 6; ++n) ASSERT_TRUE(device->Write(Numbered(n)));
  platform::Report report{};
  for (std::uint8_t n = 1; n <= sim::kInputQueueCapacity; ++n) {
    ASSERT_EQ(device->Read(report, 0ms).kind, platform::ReadResult::Kind::Received);
    EXPECT_EQ(report[1], n);  // the oldest stay, the newest were lost
  }
  // The six replies beyond the capacity are gone for good, and reading the others makes no room
  // for them afterwards.
  EXPECT_EQ(device->Read(report, 0ms).kind, platform::ReadResult::Kind::TimedOut);
}

}  // namespace
