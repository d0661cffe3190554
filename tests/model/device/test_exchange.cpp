// The command sequences against the controller model on the simulated bus:
// what a settings read gives when a transaction fails or the reply is short,
// a write command sent again or the write stopped uncommitted, a poll that
// shows only what a status request asked for, and the check of a write's
// read-back.

#include "model/device/exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "model/device/write_check.h"
#include "protocol/byte_fields.h"
#include "protocol/commands.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "transaction_counter.h"

namespace {

using protocol::TSettingsBlock;

bool IsRequestSettings(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[2] == 0xAA && c[5] == 0x55;
}

// The controller model behind the simulated adapter, on a manual clock whose
// waits pass at once.
struct ExchangeBench {
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::On};
  sim::ControllerModel controller;
  testsupport::TransactionCounter counter{bus};
  USB usb{counter};
  // Replaces the controller's answer to a settings fetch.
  std::function<void(sim::Payload&)> settingsReply;
  model::ExchangeHooks hooks;

  ExchangeBench() {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = [this](std::span<const std::uint8_t, 64> c) {
                     const bool settingsFetch = c[0] == protocol::kFetchCode && settingsAsked_;
                     settingsAsked_ = IsRequestSettings(c) || (settingsAsked_ && c[0] != protocol::kFetchCode);
                     auto reply = controller.HandleCommand(c);
                     if (reply && settingsFetch && settingsReply) settingsReply(*reply);
                     return reply;
                   }});
    hooks.pause = [this](std::chrono::milliseconds span, platform::PumpForm) {
      clock.Advance(span + std::chrono::milliseconds(1));
    };
    usb.Transact();  // finds and opens the adapter
  }

  sim::FaultKnobs& Faults() { return bus.Faults(sim::kAdapterPath); }

  // Switches `fault` on for `span` transactions from the one `ahead`
  // transactions from now, and every knob off again at the start of each
  // other one.
  void FaultAt(int ahead, std::function<void(sim::FaultKnobs&)> fault, int span = 1) {
    const int at = counter.Count() + ahead;
    counter.onTransaction = [this, at, span, fault](int k) {
      Faults() = {};
      if (k >= at && k < at + span) fault(Faults());
    };
  }

 private:
  bool settingsAsked_ = false;
};

TSettingsBlock Filled(std::uint8_t value) {
  TSettingsBlock block;
  block.bytes.fill(value);
  return block;
}

// Which command of the read a fault hits, and what the read then says.
struct ReadFaultCase {
  const char* name;
  int command;  // 0 the opening fetch, 1 the request, 2 the final fetch
  std::function<void(sim::FaultKnobs&)> fault;
  bool succeeds;
  std::string failure;
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

class SettingsReadFault : public ::testing::TestWithParam<ReadFaultCase> {};

TEST_P(SettingsReadFault, OnlyAWholeBlockReplacesTheOneHeld) {
  const auto& c = GetParam();
  ExchangeBench bench;
  bench.FaultAt(c.command, c.fault);

  protocol::TReply reply{};
  TSettingsBlock block = Filled(0x11);
  const auto outcome = model::ReadSettings(bench.usb, reply, block, bench.hooks);
  EXPECT_EQ(outcome.Succeeded(), c.succeeds);
  EXPECT_EQ(outcome.failure, c.failure);
  if (c.succeeds) {
    EXPECT_EQ(block.bytes, bench.controller.Settings().bytes);
  } else {
    EXPECT_EQ(block.bytes, Filled(0x11).bytes);
    EXPECT_EQ(outcome.FailureMessage(), "Settings not read: " + c.failure);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsReadFault,
    ::testing::Values(
        ReadFaultCase{"OpeningFetchFails", 0, [](auto& f) { f.readFails = true; }, true, ""},
        ReadFaultCase{"RequestReadFails", 1, [](auto& f) { f.readFails = true; }, false, "Input/output error"},
        ReadFaultCase{"RequestUnanswered", 1, [](auto& f) { f.noReply = true; }, false,
                      "No reply from N-ORBE QL5 USB Adapter within 250 ms"},
        ReadFaultCase{"RequestAnsweredLate", 1, [](auto& f) { f.lateReply = true; }, false,
                      "No reply from N-ORBE QL5 USB Adapter within 250 ms"},
        ReadFaultCase{"RequestNotSent", 1, [](auto& f) { f.writeFails = true; }, false,
                      "N-ORBE QL5 USB Adapter found: VID=N-ORBE PID=QL5 USB Adapter"},
        ReadFaultCase{"FinalFetchFails", 2, [](auto& f) { f.readFails = true; }, false, "Input/output error"},
        ReadFaultCase{"FinalFetchShort", 2, [](auto& f) { f.shortRead = 5; }, false,
                      "Short reply from N-ORBE QL5 USB Adapter: 5 bytes"},
        ReadFaultCase{"FinalFetchAnsweredLate", 2, [](auto& f) { f.lateReply = true; }, false,
                      "No reply from N-ORBE QL5 USB Adapter within 250 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// The length byte tells how much of the block came.
TEST(SettingsRead, AReplyWithFewerThan47BytesIsNotABlock) {
  for (const std::uint8_t length : {std::uint8_t{0}, std::uint8_t{17}, std::uint8_t{46}}) {
    SCOPED_TRACE(int{length});
    ExchangeBench bench;
    bench.settingsReply = [length](sim::Payload& reply) { reply[1] = length; };
    protocol::TReply reply{};
    TSettingsBlock block = Filled(0x11);
    const auto outcome = model::ReadSettings(bench.usb, reply, block, bench.hooks);
    EXPECT_TRUE(outcome.fetched);
    EXPECT_EQ(outcome.length, length);
    EXPECT_EQ(outcome.FailureMessage(),
              "Settings not read: the controller sent " + std::to_string(length) + " of 47 bytes");
    EXPECT_EQ(block.bytes, Filled(0x11).bytes);
  }
}

TEST(SettingsRead, AReplyWith47OrMoreBytesIsTakenWhole) {
  for (const std::uint8_t length : {std::uint8_t{47}, std::uint8_t{49}, std::uint8_t{255}}) {
    SCOPED_TRACE(int{length});
    ExchangeBench bench;
    bench.settingsReply = [length](sim::Payload& reply) { reply[1] = length; };
    protocol::TReply reply{};
    TSettingsBlock block = Filled(0x11);
    const auto outcome = model::ReadSettings(bench.usb, reply, block, bench.hooks);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.failure;
    EXPECT_EQ(block.bytes, bench.controller.Settings().bytes);
  }
}

model::SettingsImage ImageWith(float warningVoltage) {
  TSettingsBlock block = sim::ControllerModel().Settings();
  protocol::WriteSingle(block.bytes, TSettingsBlock::kWarningCellVoltage, warningVoltage);
  return block.bytes;
}

// A send that fails while the adapter is found again never reached the
// controller; the command goes again at once, so the controller stores the
// bytes. The last command (47) is the end, without which it keeps none.
TEST(SettingsWrite, ACommandLostToAReconnectIsSentAgain) {
  for (const std::size_t lost : {0, 9, 18, 27, 36, 45, 46, 47}) {
    SCOPED_TRACE(lost);
    ExchangeBench bench;
    const model::SettingsImage image = ImageWith(3.9f);
    bench.FaultAt(1 + static_cast<int>(lost), [](auto& f) { f.writeFails = true; });  // after the opening fetch
    bench.bus.ClearTrace();
    model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
    EXPECT_EQ(bench.controller.Settings().bytes, image);
    EXPECT_EQ(bench.bus.Trace().size(), 1 + model::kWriteCommandCount);  // the lost one went once
  }
}

bool IsEndSettingsWrite(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[2] == 0x55 && c[3] == 0xFF && c[4] == 0xFF && c[5] == 0x55;
}

std::size_t EndCommandsIn(const std::vector<sim::TraceEntry>& trace) {
  return static_cast<std::size_t>(
      std::count_if(trace.begin(), trace.end(), [](const sim::TraceEntry& e) { return IsEndSettingsWrite(e.Payload()); }));
}

// A command whose transaction fails goes once more at once; a byte command
// that fails twice ends the write there, with no end command, so that the
// controller keeps its previous block whole. An end command that fails twice
// is left to the read-back.
struct TwiceFailedCase {
  const char* name;
  std::function<void(sim::FaultKnobs&)> fault;
  std::string linkMessage;
};
void PrintTo(const TwiceFailedCase& c, std::ostream* os) { *os << c.name; }

class SettingsWriteFailingTwice : public ::testing::TestWithParam<TwiceFailedCase> {};

TEST_P(SettingsWriteFailingTwice, AByteCommandStopsTheWriteUncommitted) {
  const auto& c = GetParam();
  for (const std::size_t offset : {std::size_t{0}, std::size_t{23}, std::size_t{46}}) {
    SCOPED_TRACE(offset);
    ExchangeBench bench;
    const model::SettingsImage image = ImageWith(3.9f);
    const int at = bench.counter.Count() + 1 + static_cast<int>(offset);  // after the opening fetch
    bench.FaultAt(1 + static_cast<int>(offset), c.fault, 2);
    bench.bus.ClearTrace();
    const auto outcome = model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
    EXPECT_EQ(outcome.notWritten, "Settings not written: the adapter was lost at byte " + std::to_string(offset + 1) +
                                      " of 47 (" + c.linkMessage + "). The controller keeps its previous settings.");
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(bench.counter.Count(), at + 2) << "a command went after the one that failed twice";
    EXPECT_EQ(EndCommandsIn(bench.bus.Trace()), 0u);
    EXPECT_EQ(bench.controller.Settings().bytes, sim::ControllerModel().Settings().bytes);
  }
}

TEST_P(SettingsWriteFailingTwice, FailingOnceTheWriteGoesThrough) {
  const auto& c = GetParam();
  for (const std::size_t command : {std::size_t{0}, std::size_t{46}, std::size_t{47}}) {
    SCOPED_TRACE(command);
    ExchangeBench bench;
    const model::SettingsImage image = ImageWith(3.9f);
    bench.FaultAt(1 + static_cast<int>(command), c.fault);
    const auto outcome = model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
    EXPECT_FALSE(outcome.notWritten.has_value()) << *outcome.notWritten;
    EXPECT_EQ(bench.controller.Settings().bytes, image);
  }
}

TEST_P(SettingsWriteFailingTwice, AnEndCommandFailingTwiceIsLeftToTheReadBack) {
  const auto& c = GetParam();
  ExchangeBench bench;
  const model::SettingsImage image = ImageWith(3.9f);
  const int at = bench.counter.Count() + 1 + static_cast<int>(TSettingsBlock::kSize);
  bench.FaultAt(1 + static_cast<int>(TSettingsBlock::kSize), c.fault, 2);
  const auto outcome = model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
  EXPECT_FALSE(outcome.notWritten.has_value()) << *outcome.notWritten;
  EXPECT_EQ(bench.counter.Count(), at + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsWriteFailingTwice,
    ::testing::Values(
        TwiceFailedCase{"SendFails", [](auto& f) { f.writeFails = true; },
                        "N-ORBE QL5 USB Adapter found: VID=N-ORBE PID=QL5 USB Adapter"},
        TwiceFailedCase{"ReceiveFails", [](auto& f) { f.readFails = true; }, "Input/output error"},
        TwiceFailedCase{"NoReply", [](auto& f) { f.noReply = true; },
                        "No reply from N-ORBE QL5 USB Adapter within 250 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWrite, WithTheAdapterGoneNothingIsSentAndTheFirstByteIsNamed) {
  ExchangeBench bench;
  const model::SettingsImage image = ImageWith(3.9f);
  bench.bus.Unplug(sim::kAdapterPath);
  const auto outcome = model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
  bench.bus.PlugIn(sim::kAdapterPath);
  EXPECT_EQ(outcome.notWritten,
            "Settings not written: the adapter was lost at byte 1 of 47 (No connection to N-ORBE QL5 USB Adapter to "
            "close). The controller keeps its previous settings.");
  EXPECT_EQ(bench.bus.Trace().size(), 0u);
  EXPECT_EQ(bench.controller.Settings().bytes, sim::ControllerModel().Settings().bytes);
}

// Asked to stop, the write sends no further command, the end least of all.
TEST(SettingsWrite, AStopBeforeTheEndCommandCommitsNothing) {
  for (const std::size_t sentBeforeStop : {std::size_t{0}, std::size_t{20}, std::size_t{47}}) {
    SCOPED_TRACE(sentBeforeStop);
    ExchangeBench bench;
    const model::SettingsImage image = ImageWith(3.9f);
    std::size_t sent = 0;
    bench.hooks.progress = [&](std::size_t n) { sent = n; };
    bench.hooks.stopWrite = [&] { return sent == sentBeforeStop; };
    bench.bus.ClearTrace();
    const auto outcome = model::SendSettings(bench.usb, [&] { return image; }, bench.hooks);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.notWritten, "Settings not written: stopped with " + std::to_string(sentBeforeStop) +
                                      " of 47 bytes sent. The controller keeps its previous settings.");
    EXPECT_EQ(bench.bus.Trace().size(), 1 + sentBeforeStop);  // the opening fetch and the bytes
    EXPECT_EQ(EndCommandsIn(bench.bus.Trace()), 0u);
    EXPECT_EQ(bench.controller.Settings().bytes, sim::ControllerModel().Settings().bytes);
  }
}

// A fetch shows as status only what a status request asked for: after a
// settings read whose final fetch never left, the controller still holds the
// settings block, and the next poll's fetch brings it.
TEST(Poll, AReplyThatAnswersNoStatusRequestIsNotShown) {
  ExchangeBench bench;
  protocol::TReply reply{};
  TSettingsBlock block;
  bench.FaultAt(2, [](auto& f) { f.writeFails = true; });  // the read's final fetch
  ASSERT_FALSE(model::ReadSettings(bench.usb, reply, block, bench.hooks).Succeeded());
  bench.counter.onTransaction = [](int) {};
  bench.Faults() = {};

  int shown = 0;
  EXPECT_EQ(model::Poll(bench.usb, bench.hooks, [&] { ++shown; }), model::PollFetch::Unasked)
      << "the fetch itself went through";
  EXPECT_EQ(shown, 0) << "the settings block was taken for status";
  model::Poll(bench.usb, bench.hooks, [&] {
    ++shown;
    EXPECT_EQ(bench.usb.InBuffer[protocol::kReplyLengthByte], protocol::TStatusBlock::kSize);
  });
  EXPECT_EQ(shown, 1);
}

// A controller silent from a settings read's final fetch through the next
// poll keeps the settings block queued and never heard that poll's status
// request: the poll after brings the settings block in the status request's
// turn. None of it is shown, the poll sends what every poll sends, and the
// next one shows status again.
TEST(Poll, ASettingsBlockInTheStatusRequestsTurnIsNotShown) {
  ExchangeBench bench;
  protocol::TReply reply{};
  TSettingsBlock block;
  const int silentFrom = bench.counter.Count() + 2;  // the read's final fetch
  bench.counter.onTransaction = [&](int k) { bench.controller.answering = k < silentFrom; };
  ASSERT_FALSE(model::ReadSettings(bench.usb, reply, block, bench.hooks).Succeeded());
  int shown = 0;
  EXPECT_EQ(model::Poll(bench.usb, bench.hooks, [&] { ++shown; }), model::PollFetch::Failed);
  bench.counter.onTransaction = [](int) {};
  bench.controller.answering = true;

  bench.bus.ClearTrace();
  EXPECT_EQ(model::Poll(bench.usb, bench.hooks, [&] { ++shown; }), model::PollFetch::NotStatus);
  EXPECT_EQ(shown, 0) << "the settings block was taken for status";
  ASSERT_EQ(bench.bus.Trace().size(), 2u);
  EXPECT_EQ(bench.bus.Trace()[0].Payload()[0], protocol::kFetchCode);
  EXPECT_TRUE(protocol::IsRequestStatus(bench.bus.Trace()[1].Payload()));

  EXPECT_EQ(model::Poll(bench.usb, bench.hooks, [&] {
              ++shown;
              EXPECT_EQ(bench.usb.InBuffer[protocol::kReplyLengthByte], protocol::TStatusBlock::kSize);
            }),
            model::PollFetch::Status);
  EXPECT_EQ(shown, 1);
}

// The check of a write names each row that differs as the table shows it.
struct CheckCase {
  const char* name;
  std::function<void(TSettingsBlock&)> change;  // what the controller holds differently
  std::string message;
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class WriteCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WriteCheck, NamesTheRowsThatDiffer) {
  const auto& c = GetParam();
  TSettingsBlock sent = sim::ControllerModel().Settings();
  protocol::WriteSingle(sent.bytes, TSettingsBlock::kWarningCellVoltage, 3.9f);
  TSettingsBlock held = sent;
  c.change(held);
  model::SettingsReadOutcome readBack;
  readBack.fetched = true;
  readBack.length = 47;
  const auto message = model::CheckSettingsWrite(sent.bytes, readBack, held, '.');
  if (c.message.empty()) {
    EXPECT_FALSE(message.has_value()) << *message;
  } else {
    EXPECT_EQ(message, c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteCheck,
    ::testing::Values(
        CheckCase{"Stored", [](TSettingsBlock&) {}, ""},
        CheckCase{"OneByteOfASingle",
                  [](TSettingsBlock& b) {
                    protocol::WriteSingle(b.bytes, TSettingsBlock::kWarningCellVoltage, 3.509375f);
                  },
                  "Settings not stored as sent: Warning Cell Voltage, V: sent 3.9000, controller holds 3.5094."},
        CheckCase{"SeveralRowsInRowOrder",
                  [](TSettingsBlock& b) {
                    b.SetFudgeFactor1(2.5f);
                    b.bytes[TSettingsBlock::kFaultTemperature] = 44;
                    protocol::WriteU16(b.bytes, TSettingsBlock::kMaxBalancingDuration, 4464);
                  },
                  "Settings not stored as sent: Fault Battery Temperature, \u00B0C: sent 50, controller holds 44; "
                  "Maximum Balancing Cycle Duration, sec.: sent 300, controller holds 4464; "
                  "Fudge Factor For Cell #1: sent 2.0000, controller holds 2.5000."},
        CheckCase{"ValuesThatShowAlike",
                  [](TSettingsBlock& b) { b.bytes[TSettingsBlock::kWarningCellVoltage] ^= 1; },
                  "Settings not stored as sent: Warning Cell Voltage, V: sent 3.9000 (bytes 9A 99 79 40), "
                  "controller holds 3.9000 (bytes 9B 99 79 40)."},
        // The markers and the pass-through bytes are the controller's to keep.
        CheckCase{"BytesWithoutARowAreNotJudged",
                  [](TSettingsBlock& b) {
                    b.bytes[0] = 0;
                    b.bytes[TSettingsBlock::kSize - 1] = 0xAA;
                    for (std::size_t i = 0; i < 8; ++i) b.bytes[TSettingsBlock::kPassThroughBytes + i] ^= 0xFF;
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteCheck, AFailedReadBackSaysTheSettingsCouldNotBeReadBack) {
  const TSettingsBlock sent = sim::ControllerModel().Settings();
  model::SettingsReadOutcome readBack;
  readBack.failure = "the controller sent 0 of 47 bytes";
  EXPECT_EQ(model::CheckSettingsWrite(sent.bytes, readBack, sent, '.'),
            "Settings could not be read back after writing: the controller sent 0 of 47 bytes.");
}

TEST(WriteCheck, ValuesShowWithTheLocaleSeparator) {
  TSettingsBlock sent = sim::ControllerModel().Settings();
  TSettingsBlock held = sent;
  held.SetFudgeFactor4(5.125f);
  model::SettingsReadOutcome readBack;
  readBack.fetched = true;
  readBack.length = 47;
  EXPECT_EQ(model::CheckSettingsWrite(sent.bytes, readBack, held, ','),
            "Settings not stored as sent: Fudge Factor For Cell #4: sent 5,0000, controller holds 5,1250.");
}

}  // namespace
