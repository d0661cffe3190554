// The link on the simulated bus: one Transact, and what a long run of polls
// leaves behind in memory (a demo left running for days must stay flat).
#include <benchmark/benchmark.h>

#include <cstddef>

#include "link/usb.h"
#include "platform/clock.h"
#include "process_memory.h"
#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/status_block.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

// The adapter and its controller on a simulated bus, the link opened.
struct LinkRig {
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::ControllerModel controller;
  USB usb{bus};
  protocol::TReply reply{};
  protocol::TStatusBlock status{};

  LinkRig() {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
    usb.Transact();  // finds and opens the adapter
  }

  // What a tick of the window does on the link: fetch, unpack, request.
  void Poll() {
    protocol::FetchBlock(usb.OutBuffer);
    if (usb.Transact()) {
      reply = usb.InBuffer;
      protocol::UnpackReply(reply, status.bytes);
    }
    protocol::RequestStatus(usb.OutBuffer);
    usb.Transact();
    clock.Advance(std::chrono::milliseconds(800));
  }
};

void BM_Transact(benchmark::State& state) {
  LinkRig rig;
  bool fetch = true;
  for (auto _ : state) {
    if (fetch) {
      protocol::FetchBlock(rig.usb.OutBuffer);
    } else {
      protocol::RequestStatus(rig.usb.OutBuffer);
    }
    benchmark::DoNotOptimize(rig.usb.Transact());
    fetch = !fetch;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Transact);

// A million polls (nine days of the demo at 800 ms a poll): the memory in use
// before and after must be the same.
void BM_MillionPolls(benchmark::State& state) {
  constexpr int kPolls = 1'000'000;
  for (auto _ : state) {
    LinkRig rig;
    for (int i = 0; i < 1000; ++i) rig.Poll();  // settles every buffer first
    const benchbase::Memory before = benchbase::MemoryNow();
    for (int i = 0; i < kPolls; ++i) rig.Poll();
    const benchbase::Memory after = benchbase::MemoryNow();
    state.counters["heap_before_kB"] = static_cast<double>(before.heapBytes) / 1024;
    state.counters["heap_after_kB"] = static_cast<double>(after.heapBytes) / 1024;
    state.counters["rss_before_kB"] = static_cast<double>(before.residentBytes) / 1024;
    state.counters["rss_after_kB"] = static_cast<double>(after.residentBytes) / 1024;
    state.counters["heap_growth_B_per_poll"] =
        (static_cast<double>(after.heapBytes) - static_cast<double>(before.heapBytes)) / kPolls;
  }
  state.SetItemsProcessed(state.iterations() * kPolls);
}
BENCHMARK(BM_MillionPolls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
