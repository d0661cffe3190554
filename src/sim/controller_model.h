#pragma once
// A believable four-cell battery controller behind the adapter, speaking the
// controller's command set: status and settings requests, fetches, and the
// byte-by-byte settings write. Deterministic under a seed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/settings_block.h"
#include "sim/charge_cycle.h"
#include "protocol/status_block.h"
#include "simulated_bus.h"

namespace sim {

class ControllerModel {
 public:
  explicit ControllerModel(std::uint32_t seed = 1);

  // Answers one output payload (64 bytes, no report ID) with one input payload.
  // Returns nothing while the controller is told to stay silent.
  std::optional<Payload> HandleCommand(std::span<const std::uint8_t, 64> command);

  // While false the controller answers nothing, so every read times out.
  bool answering = true;
  // The demo's battery: slow charge and rest cycles instead of resting
  // around 3.30 V per cell. Off unless started.
  std::optional<ChargeCycle> chargeCycle;
  // Puts the battery on the charge cycle of `seed`. Its cells and its
  // temperature start where the cycle holds them now, the cells a few
  // millivolts apart as a rested pack's are, not pulled there over the
  // first minutes.
  void StartChargeCycle(std::uint32_t seed);
  // The demo's battery: rested and still for `stillSteps` status requests
  // (enough to calibrate and check the result against a meter, whose
  // readings a moving pack would spoil), then on the charge cycle of `seed`
  // from the cycle's start.
  void StartDemo(std::uint32_t seed, std::uint64_t stillSteps = kDemoStillSteps);
  // Ten minutes of polls.
  static constexpr std::uint64_t kDemoStillSteps = 750;
  // Puts `block` in place of the settings held, as a committed write would:
  // the demo's settings kept from an earlier run.
  void RestoreSettings(const protocol::TSettingsBlock& block) { settings_ = block; }
  // False: a battery at rest, whose cells change only while balancing bleeds them.
  bool drifting = true;
  // A zero error of each stack channel (cells 1 to k, k = 1..4), in volts, that
  // the controller adds to the voltage it reports after applying the factor.
  // A factor scales a reading; it cannot take out an offset. None by default.
  std::array<double, 4> stackOffset{};

  // The settings block the controller holds (committed by the end-of-write command).
  const protocol::TSettingsBlock& Settings() const { return settings_; }
  // The status block it would report now.
  protocol::TStatusBlock CurrentStatus() const;
  // The true cell voltages (cell 1 first), as a meter would measure them.
  const std::array<float, 4>& TrueCellVoltages() const { return trueVoltages_; }
  void SetTrueCellVoltages(const std::array<float, 4>& volts) { trueVoltages_ = volts; }
  // Moves the physical state one poll period on (drift, balancing); called per status request.
  void Step();

  // The true battery temperature in degrees Celsius.
  float TrueTemperature() const { return trueTemperature_; }
  void SetTrueTemperature(float celsius) { trueTemperature_ = celsius; }

  // The simulated time of one Step, as the app polls.
  static constexpr int kStepMilliseconds = 800;

 private:
  // What the controller's ADC and its factors make of the true state.
  struct Readings {
    std::array<std::uint16_t, 4> raw{};    // stack channels 1..4 (cells 1 to k)
    std::array<double, 4> stacks{};        // reported stack voltages S1..S4
    std::array<float, 4> cells{};          // reported cell voltages
  };
  Readings Measure() const;
  double NextUniform();  // in [0, 1), from the seeded xorshift32
  void BeginOrEndBalancing(const Readings& readings);

  std::uint32_t rng_;
  std::array<float, 4> trueVoltages_{};
  float trueTemperature_ = 25.0f;
  // Per-channel gain error of the uncalibrated ADC front end, fixed per seed.
  std::array<double, 4> channelGain_{};
  protocol::TSettingsBlock settings_{};
  protocol::TSettingsBlock pending_{};
  std::array<bool, protocol::TSettingsBlock::kSize> written_{};  // bytes of pending_ set in this write
  enum class Pending { None, Status, Settings } requested_ = Pending::None;
  protocol::TStatusBlock statusSnapshot_{};  // taken by the status request, handed out by the fetch
  bool balancing_ = false;
  std::array<std::uint8_t, 2> balancers_{};  // cell numbers, 0 when off
  int cycleMilliseconds_ = 0;
  std::uint8_t sequence_ = 0;  // counts status requests; status block byte 2
  std::uint64_t steps_ = 0;    // every Step, for the charge cycle
  std::uint64_t stillUntil_ = 0;  // no drift before this step (StartDemo)
  std::uint64_t cycleFrom_ = 0;   // the step at which the charge cycle's own count is 0
};

// A responder for the simulated bus that hands every report to `model`.
Responder MakeResponder(ControllerModel& model);

// The strings the simulated adapter reports.
inline constexpr const char* kAdapterManufacturer = "N-ORBE";
inline constexpr const char* kAdapterProduct = "QL5 USB Adapter";
inline constexpr const char* kAdapterPath = "sim:adapter";

}  // namespace sim
