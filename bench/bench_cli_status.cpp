// uvra-cli status --count 100 --interval 0 on the simulated bus with the
// controller model: how many transactions a second the command-line program
// drives through the link, the sequences and the JSON/CSV output.

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include "cli/run.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

// Takes the output and keeps nothing, so that the stream costs what a pipe would.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void StatusCount100(benchmark::State& state, const char* format) {
  platform::SteadyClock clock;
  sim::SimulatedBus bus(clock);
  sim::SimulatedBus demo(clock);
  sim::ControllerModel controller;
  std::int64_t transactions = 0;
  const sim::Responder model = sim::MakeResponder(controller);
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = [&](std::span<const std::uint8_t, 64> command) {
                   ++transactions;
                   return model(command);
                 }});
  NullBuffer sink;
  std::ostream out(&sink);
  std::ostream err(&sink);
  std::istringstream in;
  cli::Environment environment{.adapters = bus, .demo = demo, .clock = clock, .in = in, .out = out, .err = err};
  const std::vector<std::string> args{"status", "--count", "100", "--interval", "0", "--format", format};

  for (auto _ : state) {
    if (cli::Run(args, environment) != 0) state.SkipWithError("uvra-cli status failed");
  }
  state.counters["transactions"] = benchmark::Counter(static_cast<double>(transactions), benchmark::Counter::kIsRate);
  state.counters["blocks"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(StatusCount100, csv, "csv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StatusCount100, json, "json")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StatusCount100, text, "text")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
