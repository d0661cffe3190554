// uvra-cli publish --count 1000 --interval 0 on the simulated bus with the
// controller model, to a Mosquitto broker of its own on the loopback address:
// status blocks published a second, and the CPU time uvra-cli spends on each
// (both of its threads; the broker's own time is not counted).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include "cli/run.h"
#include "link/usb.h"
#include "local_broker.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PublishCount1000(benchmark::State& state) {
  brokertest::LocalBroker broker;
  if (!broker.Start()) {
    state.SkipWithError("no Mosquitto broker (Debian: mosquitto)");
    return;
  }
  platform::SteadyClock clock;
  sim::SimulatedBus bus(clock);
  sim::SimulatedBus demo(clock);
  sim::ControllerModel controller;
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = sim::MakeResponder(controller)});
  NullBuffer sink;
  std::ostream out(&sink);
  std::ostream err(&sink);
  std::istringstream in;
  cli::Environment environment{.adapters = bus, .demo = demo, .clock = clock, .in = in, .out = out, .err = err};
  constexpr int kStates = 1000;
  const std::vector<std::string> args{"publish",  "--broker", broker.Url(), "--name",         "bench",
                                      "--count",  std::to_string(kStates),  "--interval", "0", "--homeassistant"};

  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    if (cli::Run(args, environment) != 0) state.SkipWithError("uvra-cli publish failed");
    cpu += ProcessCpuSeconds() - before;
  }
  const double states = static_cast<double>(kStates) * static_cast<double>(state.iterations());
  state.counters["states"] = benchmark::Counter(states, benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_state"] = cpu / states * 1e6;
}

BENCHMARK(PublishCount1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
