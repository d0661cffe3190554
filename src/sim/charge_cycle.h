#pragma once
// The demo battery's day at the bench, shortened to minutes: a rest, a slow
// charge in which one cell runs ahead of the others until the controller
// balances it, and a rest again. Some charges go far enough for the runner
// to touch the warning voltage. Which cell runs ahead and which charges go
// high follow from the seed alone.

#include <cstddef>
#include <cstdint>

namespace sim {

class ChargeCycle {
 public:
  explicit ChargeCycle(std::uint32_t seed);

  // One cycle: a quarter at rest, half charging, a quarter settling back.
  static constexpr std::uint64_t kStepsPerCycle = 1125;  // 15 minutes of polls
  // How strongly each true value is drawn to its target per step.
  static constexpr double kPull = 0.02;

  // The voltage that cell `cell` (0 to 3) is drawn to at step `step`.
  double CellTarget(std::size_t cell, std::uint64_t step) const;
  // The temperature, in degrees Celsius, that the pack is drawn to.
  double TemperatureTarget(std::uint64_t step) const;
  // The cell (0 to 3) that charges ahead of the others.
  std::size_t Runner() const { return runner_; }

 private:
  // How far into the charge the pack is at `step`: 0 at rest, 1 at the top.
  static double ChargeLevel(std::uint64_t step);
  // How far the runner goes beyond the others in the charge of `cycle`.
  double RunnerLead(std::uint64_t cycle) const;

  std::uint32_t seed_;
  std::size_t runner_;
};

}  // namespace sim
