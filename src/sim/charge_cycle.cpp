#include "sim/charge_cycle.h"

#include <algorithm>

namespace sim {
namespace {

constexpr double kRestVoltage = 3.30;
constexpr double kChargedVoltage = 3.42;
constexpr double kRestTemperature = 26.0;
constexpr double kChargeWarming = 6.0;
// The runner's lead at the top of a charge: always past the balancing
// difference of 50 mV, and in some charges far enough for the 3.5 V warning.
constexpr double kLeastLead = 0.08;
constexpr double kExtraLead = 0.11;

// A well-mixed 32-bit hash, so that every cycle draws afresh from the seed.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

ChargeCycle::ChargeCycle(std::uint32_t seed) : seed_(seed), runner_(Mix(seed ^ 0xC0FFEEu) % 4) {}

double ChargeCycle::ChargeLevel(std::uint64_t step) {
  const double phase = static_cast<double>(step % kStepsPerCycle) / static_cast<double>(kStepsPerCycle);
  if (phase < 0.25) return 0.0;                 // rest
  if (phase < 0.75) return (phase - 0.25) * 2;  // charge
  return 0.0;                                   // settle back
}

double ChargeCycle::RunnerLead(std::uint64_t cycle) const {
  const std::uint32_t draw = Mix(seed_ ^ static_cast<std::uint32_t>(cycle * 0x9E3779B9u));
  return kLeastLead + kExtraLead * static_cast<double>(draw) / 4294967296.0;
}

double ChargeCycle::CellTarget(std::size_t cell, std::uint64_t step) const {
  const double level = ChargeLevel(step);
  double target = kRestVoltage + (kChargedVoltage - kRestVoltage) * level;
  if (cell == runner_) target += RunnerLead(step / kStepsPerCycle) * level;
  return target;
}

double ChargeCycle::TemperatureTarget(std::uint64_t step) const {
  return kRestTemperature + kChargeWarming * ChargeLevel(step);
}

}  // namespace sim
