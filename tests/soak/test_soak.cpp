// A simulated day at the bench: 24 hours of polling every 800 ms on the
// simulated bus and the manual clock, a settings read and write every hour,
// and a fault from the bus's knobs switched on and off every few minutes (and
// in the middle of some writes), all from a fixed seed. It runs the same
// command sequences as the window, without the window.
//
// Checked throughout: open handles never above one; a poll that shows a
// status block shows the newest one the controller made, and two polls after
// a fault clears it does; a settings read that succeeds holds what the
// controller holds; every write either lands exactly or says which rows
// differ (or that it could not read them back); the memory in use does not
// grow, since the bus's trace is cleared as it goes.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "link/usb.h"
#include "model/device/exchange.h"
#include "model/settings/settings_texts.h"
#include "model/status/status_texts.h"
#include "model/device/write_check.h"
#include "platform/clock.h"
#include "platform/pause.h"
#include "protocol/commands.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "allocated_bytes.h"

namespace {

using namespace std::chrono_literals;
using protocol::TSettingsBlock;
using protocol::TStatusBlock;

constexpr std::uint32_t kSeed = 20261216;
constexpr auto kDay = 24h;
constexpr auto kTickPeriod = 800ms;
constexpr auto kExchangeEvery = 1h;
// Faults come every 2 to 6 minutes and last 2 to 60 seconds.
constexpr auto kFaultGapMin = 2min;
constexpr auto kFaultGapMax = 6min;
constexpr auto kFaultLengthMin = 2s;
constexpr auto kFaultLengthMax = 60s;
// The bus keeps at most this many reports between two clears.
constexpr std::size_t kTraceBound = 200;
// Allowed growth of the memory in use between the first hour and the last.
constexpr std::size_t kMemorySlack = 64 * 1024;

// What the simulated bus (and the controller behind it) can get wrong.
enum class Fault { Unplugged, WriteFails, ReadFails, NoReply, LateReply, ShortRead, ControllerSilent };
constexpr std::array kFaults{Fault::Unplugged, Fault::WriteFails,  Fault::ReadFails,       Fault::NoReply,
                             Fault::LateReply, Fault::ShortRead, Fault::ControllerSilent};

// Waits cost no real time: the pump only lets the manual clock run on.
class ClockPump final : public platform::MessagePump {
 public:
  void ProcessPendingMessages() override {}
  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override {
    clock.SleepUntil(deadline);
  }
};

struct Counts {
  long ticks = 0;
  long pollsShown = 0;        // polls whose fetch brought a status block
  long faults = 0;
  long freshAfterFault = 0;   // faults after which the status was seen fresh again
  long reads = 0;
  long readsFailed = 0;
  long writesVerified = 0;    // landed exactly, and the read-back said so
  long writesReported = 0;    // stopped uncommitted, or the read-back named rows that differ or could not be done
  long writesUnconfirmed = 0; // of those reported, stored as sent all the same
  std::size_t memoryFirstHour = 0;
  std::size_t memoryAtEnd = 0;
};

class SoakDay {
 public:
  SoakDay() : rng_(kSeed), bus_(clock_), controller_(kSeed), usb_(bus_) {
    bus_.AddDevice({sim::kAdapterPath, {USB::AdapterVendorID, USB::AdapterProductID}, sim::kAdapterManufacturer,
                    sim::kAdapterProduct, [this](std::span<const std::uint8_t, 64> command) {
                      auto reply = controller_.HandleCommand(command);
                      // The block the controller hands out at its next fetch.
                      if (controller_.answering && IsStatusRequest(command)) newest_ = controller_.CurrentStatus();
                      return reply;
                    }});
    hooks_.pause = [this](std::chrono::milliseconds span, platform::PumpForm form) {
      platform::PauseFor(clock_, pump_, span, form);
    };
    hooks_.showStatus = [this] { AfterTransaction(); };
  }

  void Run() {
    const platform::TimePoint end = clock_.Now() + kDay;
    platform::TimePoint nextTick = clock_.Now() + kTickPeriod;
    // Half past every hour: 24 exchanges in the day.
    platform::TimePoint nextExchange = clock_.Now() + 30min;
    platform::TimePoint nextFaultOn = clock_.Now() + Between(kFaultGapMin, kFaultGapMax);
    platform::TimePoint faultOff{};

    while (clock_.Now() < end && !::testing::Test::HasFatalFailure()) {
      clock_.SleepUntil(nextTick);
      if (active_ && clock_.Now() >= faultOff) {
        Clear();
        nextFaultOn = clock_.Now() + Between(kFaultGapMin, kFaultGapMax);
      } else if (!active_ && clock_.Now() >= nextFaultOn) {
        SwitchOn(kFaults[Below(kFaults.size())]);
        faultOff = clock_.Now() + Between(kFaultLengthMin, kFaultLengthMax);
      }

      if (clock_.Now() >= nextExchange) {
        // The timer is off while the settings are read and written, and starts afresh after.
        ReadAndWriteSettings();
        nextExchange += kExchangeEvery;
        nextTick = clock_.Now() + kTickPeriod;
        if (counts_.memoryFirstHour == 0) counts_.memoryFirstHour = test::AllocatedBytes();
        continue;
      }

      Tick();
      // A tick that overran its period is followed at once by the next one.
      nextTick = std::max(nextTick + kTickPeriod, clock_.Now());
    }
    if (::testing::Test::HasFatalFailure()) return;
    if (active_) Clear();

    counts_.memoryAtEnd = test::AllocatedBytes();
    ASSERT_GT(counts_.memoryFirstHour, 0u);
    EXPECT_LE(counts_.memoryAtEnd, counts_.memoryFirstHour + kMemorySlack) << "the memory in use grew";
  }

  const Counts& Totals() const { return counts_; }

 private:
  static bool IsStatusRequest(std::span<const std::uint8_t, 64> command) {
    std::array<std::uint8_t, USB::kBufferSize> request{};
    protocol::RequestStatus(request);
    return std::equal(request.begin(), request.begin() + 6, command.begin());
  }

  // Uniform in [0, n), from the fixed seed; independent of the standard library's distributions.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  platform::Duration Between(platform::Duration low, platform::Duration high) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(high - low).count();
    return low + std::chrono::milliseconds(static_cast<long>(Below(static_cast<std::size_t>(ms) + 1)));
  }

  void AfterTransaction() {
    ASSERT_LE(bus_.OpenHandles(sim::kAdapterPath), 1) << "a second handle on the adapter";
    ASSERT_LE(bus_.Trace().size(), kTraceBound) << "the trace is not being cleared";
  }

  void Tick() {
    ++counts_.ticks;
    const TStatusBlock expected = newest_;
    const TStatusBlock before = status_;
    std::size_t length = 0;
    const bool fetched = model::Poll(usb_, hooks_, [&] {
      model::TakeStatusReply(usb_, reply_, status_);
      length = reply_[protocol::kReplyLengthByte];
    }) != model::PollFetch::Failed;
    bus_.ClearTrace();
    AfterTransaction();

    if (!fetched) {
      ASSERT_EQ(status_.bytes, before.bytes) << "a failed fetch changed the status block";
    } else if (length == TStatusBlock::kSize) {
      ++counts_.pollsShown;
      ASSERT_EQ(status_.bytes, expected.bytes) << "a poll showed a status block that is not the newest";
      // The window would show these; they must come out for every block.
      EXPECT_EQ(model::StatusTexts(status_, '.').size(), model::kStatusRowCount);
    }

    if (!active_ && pollsSinceClear_) {
      ++*pollsSinceClear_;
      const bool fresh = fetched && length == TStatusBlock::kSize && status_.bytes == expected.bytes;
      if (fresh) {
        ++counts_.freshAfterFault;
        pollsSinceClear_.reset();
      } else {
        ASSERT_LT(*pollsSinceClear_, 2) << "two polls after a fault cleared the status is still not the newest";
      }
    }
  }

  void SwitchOn(Fault fault) {
    ASSERT_FALSE(active_);
    ++counts_.faults;
    active_ = fault;
    pollsSinceClear_.reset();
    sim::FaultKnobs& knobs = bus_.Faults(sim::kAdapterPath);
    switch (fault) {
      case Fault::Unplugged: bus_.Unplug(sim::kAdapterPath); break;
      case Fault::WriteFails: knobs.writeFails = true; break;
      case Fault::ReadFails: knobs.readFails = true; break;
      case Fault::NoReply: knobs.noReply = true; break;
      case Fault::LateReply: knobs.lateReply = true; break;
      case Fault::ShortRead: knobs.shortRead = 5; break;
      case Fault::ControllerSilent: controller_.answering = false; break;
    }
  }

  void Clear() {
    ASSERT_TRUE(active_);
    bus_.PlugIn(sim::kAdapterPath);
    bus_.Faults(sim::kAdapterPath) = sim::FaultKnobs{};
    controller_.answering = true;
    active_.reset();
    pollsSinceClear_ = 0;
  }

  // A fault that starts after transaction `on` of an exchange and clears
  // after transaction `off` (both counted by the exchange's status updates).
  struct ExchangeFault {
    Fault fault;
    std::size_t on, off;
  };

  model::ExchangeHooks ExchangeHooksWith(std::optional<ExchangeFault> plan, std::size_t& transactions) {
    model::ExchangeHooks hooks = hooks_;
    hooks.showStatus = [this, plan, &transactions] {
      AfterTransaction();
      bus_.ClearTrace();
      ++transactions;
      if (!plan) return;
      if (transactions == plan->on && !active_) SwitchOn(plan->fault);
      if (transactions == plan->off && active_) Clear();
    };
    return hooks;
  }

  // A read, then a write of the settings just read with a few rows edited,
  // checked by its read-back. Three in four meet a fault somewhere in the
  // exchange, a few transactions long.
  void ReadAndWriteSettings() {
    std::size_t transactions = 0;
    std::optional<ExchangeFault> plan;
    const bool timedFault = active_.has_value();
    // Read (3 transactions) and write (49, then 3 for the read-back): 55 status updates.
    if (!timedFault && Below(4) != 0) {
      const std::size_t on = 1 + Below(54);
      plan = ExchangeFault{kFaults[Below(kFaults.size())], on, on + 1 + Below(4)};
    }
    const model::ExchangeHooks hooks = ExchangeHooksWith(plan, transactions);

    ++counts_.reads;
    const TSettingsBlock heldBefore = settings_;
    const model::SettingsReadOutcome read = model::ReadSettings(usb_, reply_, settings_, hooks);
    if (::testing::Test::HasFatalFailure()) return;
    if (read.Succeeded()) {
      ASSERT_EQ(settings_.bytes, controller_.Settings().bytes) << "a settings read did not show what the controller holds";
    } else {
      ++counts_.readsFailed;
      ASSERT_EQ(settings_.bytes, heldBefore.bytes) << "a failed settings read changed the block";
    }

    // The technician edits two rows of what the table shows, as the window parses them.
    ++edits_;
    model::SettingsRowTexts texts = model::SettingsTexts(settings_, '.');
    texts[0] = edits_ % 2 ? "3.55" : "3.5";          // Warning Cell Voltage
    texts[7] = std::to_string(240 + edits_ % 120);   // Maximum Balancing Cycle Duration
    const TSettingsBlock controllerBefore = controller_.Settings();
    const model::SettingsSendOutcome sending = model::SendSettings(
        usb_,
        [&] {
          settings_.SetLeadMarker(TSettingsBlock::kMarker);
          model::ParseSettingsRows(settings_, texts, '.');
          settings_.SetTailMarker(TSettingsBlock::kMarker);
          return settings_.bytes;
        },
        hooks);
    const model::SettingsImage& sent = sending.image;
    if (sending.notWritten) {
      // Stopped before its end command: nothing of it may have been committed.
      if (plan && active_ && !timedFault) Clear();
      ASSERT_EQ(controller_.Settings().bytes, controllerBefore.bytes) << "a write that stopped committed bytes";
      ++counts_.writesReported;
      return;
    }

    const model::SettingsReadOutcome readBack = model::ReadSettings(usb_, reply_, settings_, hooks);
    if (plan && active_ && !timedFault) Clear();  // a fault planned past the end of the exchange
    const std::optional<std::string> problem = model::CheckSettingsWrite(sent, readBack, settings_, '.');
    const bool landed = controller_.Settings().bytes == sent;
    if (readBack.Succeeded()) {
      ASSERT_EQ(settings_.bytes, controller_.Settings().bytes) << "the read-back did not show what the controller holds";
    }
    if (!problem) {
      ASSERT_TRUE(landed) << "a write that did not land was not reported";
      ++counts_.writesVerified;
      return;
    }
    ++counts_.writesReported;
    if (landed) {
      ASSERT_FALSE(readBack.Succeeded()) << "a write that landed was reported: " << *problem;
      ++counts_.writesUnconfirmed;
      return;
    }
    if (readBack.Succeeded()) {
      for (std::size_t row = 0; row < protocol::kSettingsRowCount; ++row) {
        const protocol::SettingsRow& field = protocol::kSettingsRows[row];
        const std::size_t width = field.kind == protocol::SettingsRow::Kind::Single ? 4
                                  : field.kind == protocol::SettingsRow::Kind::Word ? 2
                                                                                    : 1;
        const bool differs = !std::equal(sent.begin() + field.offset, sent.begin() + field.offset + width,
                                         controller_.Settings().bytes.begin() + field.offset);
        if (differs) {
          EXPECT_NE(problem->find(model::kSettingsRowLabels[row]), std::string::npos)
              << "the report does not name a row that differs: " << *problem;
        }
      }
    }
    // A failed write leaves the next hour's read to find the controller's own settings.
  }

  std::mt19937 rng_;
  platform::ManualClock clock_;
  ClockPump pump_;
  sim::SimulatedBus bus_;
  sim::ControllerModel controller_;
  USB usb_;
  model::ExchangeHooks hooks_;

  protocol::TReply reply_{};
  TStatusBlock status_{};
  TSettingsBlock settings_{};
  TStatusBlock newest_{};

  std::optional<Fault> active_;
  std::optional<int> pollsSinceClear_;
  int edits_ = 0;
  Counts counts_;
};

TEST(Soak, ADayOfPollingWithHourlySettingsWritesUnderFaults) {
  SoakDay day;
  day.Run();
  const Counts& c = day.Totals();
  std::printf(
      "soak: %ld ticks (%ld showed a status block), %ld faults (%ld followed by fresh status), "
      "%ld settings reads (%ld failed), writes: %ld verified, %ld reported (%ld of them stored but not confirmed), "
      "heap in use: %zu bytes after the first exchange, %zu at the end\n",
      c.ticks, c.pollsShown, c.faults, c.freshAfterFault, c.reads, c.readsFailed, c.writesVerified,
      c.writesReported, c.writesUnconfirmed, c.memoryFirstHour, c.memoryAtEnd);
  if (::testing::Test::HasFatalFailure()) return;  // the day was cut short
  // The day really happened: most ticks showed the controller's state.
  EXPECT_GT(c.ticks, 100000);
  EXPECT_GT(c.pollsShown, c.ticks * 8 / 10);
  EXPECT_GT(c.faults, 200);
  EXPECT_EQ(c.writesVerified + c.writesReported, 24);
}

}  // namespace
