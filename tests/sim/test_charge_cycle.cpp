// The demo battery's charge and rest cycles: within a few cycles the runner
// cell is balanced and now and then warns; the same seed runs the same way.

#include "sim/charge_cycle.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/controller_model.h"

namespace {

using protocol::TStatusBlock;

// The two vectors run in parallel: entry s of each comes from the same step.
struct Trace {
  std::vector<std::uint8_t> flags;
  std::vector<std::uint8_t> balancer1;
};

// A controller on the charge cycle, stepped as the window polls it.
Trace RunCharging(std::uint32_t seed, std::uint64_t steps) {
  sim::ControllerModel model(seed);
  // The test builds its own ChargeCycle from this seed to learn which cell is the runner, so the
  // model's cycle must start from the same one.
  model.StartChargeCycle(seed);
  Trace trace;
  for (std::uint64_t i = 0; i < steps; ++i) {
    model.Step();
    const TStatusBlock block = model.CurrentStatus();
    trace.flags.push_back(block.StateFlags());
    trace.balancer1.push_back(block.Balancer1Cell());
  }
  return trace;
}

TEST(ChargeCycle, RunnerIsBalancedAndSomeChargesWarn) {
  constexpr std::uint64_t kCycles = 8;
  for (const std::uint32_t seed : {1U, 2U, 77U}) {
    SCOPED_TRACE(seed);
    const sim::ChargeCycle cycle(seed);
    const Trace trace = RunCharging(seed, kCycles * sim::ChargeCycle::kStepsPerCycle);
    std::size_t runnerBalanced = 0;
    std::size_t cyclesWithWarning = 0;
    std::size_t cyclesWithBalancing = 0;
    for (std::uint64_t c = 0; c < kCycles; ++c) {
      bool warned = false;
      bool balanced = false;
      // Cuts the flat trace into cycles: cycle c covers the steps from c * kStepsPerCycle up to,
      // but not including, (c + 1) * kStepsPerCycle.
      for (std::uint64_t s = c * sim::ChargeCycle::kStepsPerCycle; s < (c + 1) * sim::ChargeCycle::kStepsPerCycle;
           ++s) {
        warned = warned || (trace.flags[s] & TStatusBlock::kWarningBit) != 0;
        balanced = balanced || (trace.flags[s] & TStatusBlock::kBalancingBit) != 0;
        // Runner() counts cells from 0 and Balancer1Cell() from 1, where 0 stands for no cell,
        // hence the + 1.
        if (trace.balancer1[s] == cycle.Runner() + 1) ++runnerBalanced;
        EXPECT_EQ(0, trace.flags[s] & TStatusBlock::kFaultBit) << "step " << s;
      }
      // A cycle counts once however many of its steps warned. With 8 cycles, the limits below
      // accept 1 to 7 with a warning.
      cyclesWithWarning += warned ? 1 : 0;
      cyclesWithBalancing += balanced ? 1 : 0;
    }
    EXPECT_EQ(kCycles, cyclesWithBalancing) << "every charge balances the runner";
    EXPECT_GT(runnerBalanced, 0U);
    EXPECT_GE(cyclesWithWarning, 1U) << "now and then a warning";
    EXPECT_LT(cyclesWithWarning, kCycles) << "but not in every charge";
  }
}

TEST(ChargeCycle, SameSeedSameRun) {
  // Each call builds a fresh model, so nothing but the seed links the two runs.
  const Trace first = RunCharging(5, 2000);
  const Trace second = RunCharging(5, 2000);
  EXPECT_EQ(first.flags, second.flags);
  EXPECT_EQ(first.balancer1, second.balancer1);
}

}  // namespace
