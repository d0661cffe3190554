// The adapter link against the simulated bus: search, reconnection, and the
// messages and outcomes each situation leaves behind.

#include "link/usb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "sim/simulated_bus.h"

namespace {

constexpr platform::HidIds kAdapterIds{0x04D8, 0xEA8E};
const std::string kAdapter = "hid:adapter";
const std::string kFound = "N-ORBE QL5 USB Adapter found: VID=Maker PID=Adapter";
const std::string kNothingToClose = "No connection to N-ORBE QL5 USB Adapter to close";

// Answers every report with its own payload, marked in byte 0 so that a reply
// can be told from the command.
sim::Responder Echo() {
  return [](std::span<const std::uint8_t, 64> command) {
    sim::Payload reply{};
    std::copy(command.begin(), command.end(), reply.begin());
    reply[0] = 0xEE;
    return std::optional<sim::Payload>(reply);
  };
}

class LinkTest : public ::testing::Test {
 protected:
  void AddAdapter(const std::string& path = kAdapter, platform::HidIds ids = kAdapterIds) {
    bus.AddDevice({path, ids, "Maker", "Adapter", Echo()});
  }
  void Connect() {
    ASSERT_FALSE(usb.Transact());
    ASSERT_EQ(usb.USBError, USB::kReconnected);
  }
  std::vector<std::string> TracePaths() const {
    std::vector<std::string> paths;
    for (const auto& entry : bus.Trace()) paths.push_back(entry.path);
    return paths;
  }

  platform::ManualClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::On};
  USB usb{bus};
};

TEST_F(LinkTest, FirstTransactFindsAndOpensWithoutSending) {
  AddAdapter();
  usb.OutBuffer[0] = 3;
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kReconnected);
  EXPECT_EQ(usb.USBStatusText, kFound);
  EXPECT_TRUE(usb.AdapterConnected());
  EXPECT_TRUE(bus.Trace().empty());

  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kExchanged);
  EXPECT_EQ(usb.USBStatusText, "65 bytes received");
  ASSERT_EQ(bus.Trace().size(), 1u);
  EXPECT_EQ(bus.Trace()[0].report[0], 0);  // report ID
  EXPECT_EQ(bus.Trace()[0].report[1], 3);
  EXPECT_EQ(usb.InBuffer[0], 0xEE);
}

TEST_F(LinkTest, AbsentAdapterSearchesOnEveryTransactAndKeepsInBuffer) {
  usb.InBuffer.fill(0x5A);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(usb.Transact());
    EXPECT_EQ(usb.USBError, USB::kNotFound);
    EXPECT_EQ(usb.USBStatusText, kNothingToClose);
  }
  EXPECT_EQ(bus.ListCount(), 3);
  EXPECT_TRUE(std::all_of(usb.InBuffer.begin(), usb.InBuffer.end(), [](auto b) { return b == 0x5A; }));
}

TEST_F(LinkTest, NoDeviceListAtAllReportsAbsent) {
  AddAdapter();
  bus.listFails = true;
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kNotFound);
  EXPECT_EQ(usb.USBStatusText, kNothingToClose);
}

TEST_F(LinkTest, UnplugAndPlugInAgain) {
  AddAdapter();
  Connect();
  ASSERT_TRUE(usb.Transact());

  bus.Unplug(kAdapter);
  usb.InBuffer.fill(0x11);
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kNotFound);
  EXPECT_EQ(usb.USBStatusText, kNothingToClose);
  EXPECT_FALSE(usb.AdapterConnected());
  EXPECT_EQ(bus.OpenHandles(kAdapter), 0);  // the old handle was closed
  EXPECT_EQ(usb.InBuffer[0], 0x11);         // a failed send leaves InBuffer alone

  bus.PlugIn(kAdapter);
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kReconnected);
  EXPECT_EQ(usb.USBStatusText, kFound);
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(bus.OpenHandles(kAdapter), 1);
}

TEST_F(LinkTest, FailedReadKeepsTheLinkOpenAndZeroesInBuffer) {
  AddAdapter();
  Connect();
  usb.InBuffer.fill(0x77);
  bus.Faults(kAdapter).readFails = true;
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kReceiveFailed);
  EXPECT_EQ(usb.USBStatusText, "Input/output error");
  EXPECT_TRUE(usb.AdapterConnected());
  EXPECT_TRUE(std::all_of(usb.InBuffer.begin(), usb.InBuffer.end(), [](auto b) { return b == 0; }));

  bus.Faults(kAdapter).readFails = false;
  const int searches = bus.ListCount();
  EXPECT_TRUE(usb.Transact());  // same handle, no new search
  EXPECT_EQ(bus.ListCount(), searches);
}

// Part of a report is not a reply: it fails like a failed read, and its
// missing bytes are not passed on as zeros of a whole block.
TEST_F(LinkTest, ShortReportFailsLikeAFailedReadWithZeroInBuffer) {
  AddAdapter();
  Connect();
  for (const std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
    SCOPED_TRACE(count);
    bus.Faults(kAdapter).shortRead = count;
    usb.OutBuffer.fill(0x42);
    usb.InBuffer.fill(0x77);
    EXPECT_FALSE(usb.Transact());
    EXPECT_EQ(usb.USBError, USB::kReceiveFailed);
    EXPECT_EQ(usb.USBStatusText, "Short reply from N-ORBE QL5 USB Adapter: " + std::to_string(count) + " bytes");
    EXPECT_TRUE(std::all_of(usb.InBuffer.begin(), usb.InBuffer.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(usb.AdapterConnected());
  }
  bus.Faults(kAdapter).shortRead.reset();
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.USBStatusText, "65 bytes received");
}

// Each reply carries its command's byte 1, so a reply can be matched to the command.
std::uint8_t Marked(USB& usb, std::uint8_t mark) {
  usb.OutBuffer[1] = mark;
  return mark;
}

// A reply that comes after the receive bound waits on the handle; the next
// transaction must not take it for its own answer.
TEST_F(LinkTest, LateReplyIsDiscardedBeforeTheNextSend) {
  AddAdapter();
  Connect();
  bus.Faults(kAdapter).lateReply = true;
  Marked(usb, 1);
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBStatusText, "No reply from N-ORBE QL5 USB Adapter within 250 ms");
  bus.Faults(kAdapter).lateReply = false;

  clock.Advance(std::chrono::milliseconds(800));  // the late reply has arrived by now
  const std::uint8_t second = Marked(usb, 2);
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.InBuffer[1], second);
  const std::uint8_t third = Marked(usb, 3);
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.InBuffer[1], third);
}

// A late reply that arrives while the next command waits is taken by that
// command (nothing can tell it apart); the command's own reply then waits and
// is discarded before the send after it, which is back in step.
TEST_F(LinkTest, LateReplyArrivingDuringTheNextReceiveShiftsOneCommandOnly) {
  AddAdapter();
  Connect();
  bus.Faults(kAdapter).lateReply = true;
  Marked(usb, 1);
  EXPECT_FALSE(usb.Transact());
  bus.Faults(kAdapter).lateReply = false;
  Marked(usb, 2);
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.InBuffer[1], 1);
  const std::uint8_t third = Marked(usb, 3);
  EXPECT_TRUE(usb.Transact());
  EXPECT_EQ(usb.InBuffer[1], third);
}

// Replies that nobody read (more than the bound) cannot hold a send up for ever.
TEST_F(LinkTest, DiscardingIsBounded) {
  bus.AddDevice({kAdapter, kAdapterIds, "Maker", "Adapter", [](std::span<const std::uint8_t, 64>) {
                   return std::optional<sim::Payload>(sim::Payload{});
                 }});
  Connect();
  auto& faults = bus.Faults(kAdapter);
  faults.readFails = true;  // every command's reply stays queued
  for (std::size_t i = 0; i < USB::kDiscardBound + 10; ++i) usb.Transact();
  faults.readFails = false;
  // The next send discards at most the bound; the rest stay queued and the
  // reply read is an old one, but the transaction ends.
  EXPECT_TRUE(usb.Transact());
}

TEST_F(LinkTest, NoReplyFailsAfterTheBoundLikeAFailedRead) {
  AddAdapter();
  Connect();
  usb.InBuffer.fill(0x33);
  bus.Faults(kAdapter).noReply = true;
  const auto before = clock.Now();
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kReceiveFailed);
  EXPECT_EQ(usb.USBStatusText, "No reply from N-ORBE QL5 USB Adapter within 250 ms");
  EXPECT_EQ(clock.Now() - before, USB::kReceiveBound);
  EXPECT_TRUE(usb.AdapterConnected());
  EXPECT_TRUE(std::all_of(usb.InBuffer.begin(), usb.InBuffer.end(), [](auto b) { return b == 0; }));
}

TEST_F(LinkTest, FailedWriteOfAnOpenAdapterSearchesAgain) {
  AddAdapter();
  Connect();
  bus.Faults(kAdapter).writeFails = true;
  EXPECT_FALSE(usb.Transact());
  // The adapter is still listed and opens again, so the search finds it.
  EXPECT_EQ(usb.USBError, USB::kReconnected);
  EXPECT_EQ(usb.USBStatusText, kFound);
  EXPECT_EQ(bus.OpenHandles(kAdapter), 1);
}

// Which device the search ends up with, for several bus populations.
struct SearchCase {
  const char* name;
  std::function<void(sim::SimulatedBus&)> populate;
  std::uint8_t error;
  std::string text;
  std::string openedPath;  // empty: none
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchTest : public LinkTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, FindsTheFirstMatchingAdapter) {
  const auto& c = GetParam();
  c.populate(bus);
  usb.Transact();
  EXPECT_EQ(usb.USBError, c.error);
  EXPECT_EQ(usb.USBStatusText, c.text);
  for (const std::string path : {"hid:a", "hid:b", "hid:c"}) {
    if (path == c.openedPath) {
      EXPECT_EQ(bus.OpenHandles(path), 1) << path;
    } else {
      EXPECT_EQ(bus.OpenHandles(path), 0) << path;  // skipped ones were closed or never opened
    }
  }
}

sim::SimDeviceInfo Device(const std::string& path, platform::HidIds ids, std::string maker = "Maker",
                          std::string product = "Adapter") {
  return {path, ids, std::move(maker), std::move(product), Echo()};
}

INSTANTIATE_TEST_SUITE_P(
    Link, SearchTest,
    ::testing::Values(
        SearchCase{"TwoAdaptersFirstWins",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds, "First", "One"));
                     b.AddDevice(Device("hid:b", kAdapterIds, "Second", "Two"));
                   },
                   USB::kReconnected, "N-ORBE QL5 USB Adapter found: VID=First PID=One", "hid:a"},
        SearchCase{"SameVendorOtherProductIsSkipped",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", {0x04D8, 0x0001}, "Other", "Thing"));
                     b.AddDevice(Device("hid:b", kAdapterIds));
                   },
                   USB::kReconnected, kFound, "hid:b"},
        SearchCase{"UnopenableDeviceIsSkipped",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", {0x046D, 0xC52B}));
                     b.Faults("hid:a").openFails = true;
                     b.AddDevice(Device("hid:b", kAdapterIds));
                   },
                   USB::kReconnected, kFound, "hid:b"},
        SearchCase{"PathQueryFailureIsSkipped",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds, "Hidden", "Path"));
                     b.Faults("hid:a").pathFails = true;
                     b.AddDevice(Device("hid:b", kAdapterIds));
                   },
                   USB::kReconnected, kFound, "hid:b"},
        SearchCase{"UnreadableIdsAreSkipped",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds, "No", "Ids"));
                     b.Faults("hid:a").idsFail = true;
                     b.AddDevice(Device("hid:b", kAdapterIds));
                   },
                   USB::kReconnected, kFound, "hid:b"},
        SearchCase{"MissingManufacturerString",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds));
                     b.Faults("hid:a").noManufacturer = true;
                   },
                   USB::kReconnected, "N-ORBE QL5 USB Adapter found: VID= PID=Adapter", "hid:a"},
        SearchCase{"MissingProductString",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds));
                     b.Faults("hid:a").noProduct = true;
                   },
                   USB::kReconnected, "N-ORBE QL5 USB Adapter found: VID=Maker PID=", "hid:a"},
        SearchCase{"OnlyOtherDevices",
                   [](sim::SimulatedBus& b) { b.AddDevice(Device("hid:a", {0x046D, 0xC52B})); },
                   USB::kNotFound, kNothingToClose, ""},
        SearchCase{"AdapterListedButAccessDenied",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds));
                     b.Faults("hid:a").openPermissionDenied = true;
                   },
                   USB::kNotFound, "N-ORBE QL5 USB Adapter found but cannot be opened: Permission denied", ""},
        SearchCase{"AccessDeniedOnOneAdapterButAnotherOpens",
                   [](sim::SimulatedBus& b) {
                     b.AddDevice(Device("hid:a", kAdapterIds));
                     b.Faults("hid:a").openPermissionDenied = true;
                     b.AddDevice(Device("hid:b", kAdapterIds));
                   },
                   USB::kReconnected, kFound, "hid:b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, CloseAdapterReportsItsOutcome) {
  EXPECT_FALSE(usb.CloseAdapter());
  EXPECT_EQ(usb.USBStatusText, kNothingToClose);

  AddAdapter();
  Connect();
  EXPECT_TRUE(usb.CloseAdapter());
  EXPECT_EQ(usb.USBStatusText, "Connection to N-ORBE QL5 USB Adapter closed");
  EXPECT_FALSE(usb.AdapterConnected());
  EXPECT_FALSE(usb.CloseAdapter());
}

TEST_F(LinkTest, SendAndReceiveOnAClosedLinkFailWithThePlatformText) {
  EXPECT_FALSE(usb.SendReport());
  EXPECT_EQ(usb.USBStatusText, "Bad file descriptor");
  EXPECT_FALSE(usb.ReceiveReport());
  EXPECT_EQ(usb.USBStatusText, "Bad file descriptor");
}

TEST_F(LinkTest, SendReportShowsTheCountWritten) {
  AddAdapter();
  Connect();
  EXPECT_TRUE(usb.SendReport());
  EXPECT_EQ(usb.USBStatusText, "65 bytes sent");
}

}  // namespace

// One program at a time per adapter: a second link on the same bus stands for
// a second program.
TEST_F(LinkTest, AClaimedAdapterIsNotOpenedBySecondLinkUntilTheFirstLetsGo) {
  AddAdapter();
  Connect();
  USB second{bus};
  second.OutBuffer[0] = 3;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(second.Transact());
    EXPECT_EQ(second.USBError, USB::kNotFound);
    EXPECT_EQ(second.USBStatusText, "N-ORBE QL5 USB Adapter in use by another program");
    EXPECT_FALSE(second.AdapterConnected());
  }
  EXPECT_EQ(bus.OpenHandles(kAdapter), 1);  // never opened by the second
  EXPECT_TRUE(bus.Trace().empty());

  // The first still exchanges undisturbed.
  EXPECT_TRUE(usb.Transact());
  ASSERT_EQ(bus.Trace().size(), 1u);

  // Given up with the handle: the second takes the adapter on its next search.
  usb.CloseAdapter();
  EXPECT_FALSE(bus.Claimed(kAdapter));
  EXPECT_FALSE(second.Transact());
  EXPECT_EQ(second.USBError, USB::kReconnected);
  EXPECT_EQ(second.USBStatusText, kFound);
  EXPECT_TRUE(bus.Claimed(kAdapter));

  // And now the first is the one refused.
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBStatusText, "N-ORBE QL5 USB Adapter in use by another program");
}

TEST_F(LinkTest, SecondLinkTakesTheNextFreeAdapterAndDestroyedLinkLetsGo) {
  AddAdapter("hid:one");
  AddAdapter("hid:two");
  Connect();
  {
    USB second{bus};
    EXPECT_FALSE(second.Transact());
    EXPECT_EQ(second.USBError, USB::kReconnected);
    EXPECT_EQ(bus.OpenHandles("hid:one"), 1);
    EXPECT_EQ(bus.OpenHandles("hid:two"), 1);
    EXPECT_TRUE(bus.Claimed("hid:two"));
  }
  EXPECT_FALSE(bus.Claimed("hid:two"));
  EXPECT_EQ(bus.OpenHandles("hid:two"), 0);
  EXPECT_TRUE(bus.Claimed("hid:one"));
}

TEST_F(LinkTest, ClaimIsGivenUpWhenTheDeviceTurnsOutNotToBeTheAdapter) {
  AddAdapter("hid:other", {0x04D8, 0x0001});
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kNotFound);
  EXPECT_FALSE(bus.Claimed("hid:other"));
}
