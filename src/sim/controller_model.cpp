#include "controller_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "protocol/byte_fields.h"
#include "protocol/commands.h"
#include "protocol/reply.h"

// How the simulated controller measures.
//
// Stack channel k (cells 1 to k, k = 1..4) has a resistive divider of 1/k in
// front of a 16-bit ADC with a 4.096 V reference, so its raw count is
//   raw_k = trueStack_k * gain_k / k / kAdcLsb,
// where gain_k is the front end's uncalibrated gain error (fixed per seed, up to
// 0.15 %). The controller reports the stack voltage
//   S_k = raw_k * k * kAdcLsb * factor_k / start_k,
// with factor_k its FudgeFactor k and start_k = 2, 3, 4, 5 the nominal factors.
// With the nominal factors S_k = trueStack_k * gain_k: the readings are off by
// the channel's gain error. The calibration calculator sets
//   factor_k = trueStack_k / S_k * start_k = start_k / gain_k
// (from a status taken with the nominal factors), after which S_k equals
// trueStack_k to within the ADC's resolution. Cell voltages are differences of
// stack voltages (cell 1 = S1, cell 2 = S2 - S1, ...); the battery voltage is S4.
//
// The initial factors are the nominal 2, 3, 4 and 5, so the calculator's
// assumption holds on a fresh controller and its first calibration is visible.

namespace sim {
namespace {

using protocol::TSettingsBlock;
using protocol::TStatusBlock;

constexpr double kAdcLsb = 4.096 / 65536.0;  // volts per count at the ADC pin
constexpr std::array<double, 4> kStartFactors{2.0, 3.0, 4.0, 5.0};
constexpr double kMaxGainError = 0.0015;      // +-0.15 % per channel

// Drift of the true state per step: a random walk pulled back to a rest value.
constexpr double kCellRestVoltage = 3.30;
constexpr double kCellPull = 0.002;
constexpr double kCellNoise = 0.001;          // +-1 mV per step
constexpr double kTemperatureRest = 26.0;
constexpr double kTemperaturePull = 0.01;
constexpr double kTemperatureNoise = 0.15;    // +-0.15 degrees per step
// A balancing channel bleeds its cell by this much per step.
constexpr double kBleedPerStep = 0.0006;

// Temperature sensor: 500 mV at 0 degrees, 10 mV per degree, on the same ADC.
std::uint16_t TemperatureCount(double celsius) {
  if (!std::isfinite(celsius)) return 0;
  const double count = std::round((0.5 + 0.01 * celsius) / kAdcLsb);
  return static_cast<std::uint16_t>(std::clamp(count, 0.0, 65535.0));
}

std::int8_t WholeDegrees(double celsius) {
  if (!std::isfinite(celsius)) return 0;
  return static_cast<std::int8_t>(std::clamp(std::round(celsius), -128.0, 127.0));
}

float FactorOf(const TSettingsBlock& s, std::size_t k) {
  switch (k) {
    case 0: return s.FudgeFactor1();
    case 1: return s.FudgeFactor2();
    case 2: return s.FudgeFactor3();
    default: return s.FudgeFactor4();
  }
}

TSettingsBlock InitialSettings() {
  TSettingsBlock s;
  s.SetLeadMarker(TSettingsBlock::kMarker);
  s.SetFudgeFactor1(2.0f);
  s.SetFudgeFactor2(3.0f);
  s.SetFudgeFactor3(4.0f);
  s.SetFudgeFactor4(5.0f);
  // Bytes the host keeps as they come; the controller's own use of them is private.
  constexpr std::array<std::uint8_t, TSettingsBlock::kPassThroughSize> kPassThrough{0x10, 0x27, 0x64, 0x00,
                                                                                     0x0A, 0x00, 0x01, 0x02};
  std::copy(kPassThrough.begin(), kPassThrough.end(), s.bytes.begin() + TSettingsBlock::kPassThroughBytes);
  protocol::WriteSingle(s.bytes, TSettingsBlock::kWarningCellVoltage, 3.5f);
  protocol::WriteSingle(s.bytes, TSettingsBlock::kFaultCellVoltage, 3.6f);
  protocol::WriteSingle(s.bytes, TSettingsBlock::kSafeCellVoltage, 3.1f);
  protocol::WriteSingle(s.bytes, TSettingsBlock::kBalanceVoltageDifference, 0.05f);
  s.bytes[TSettingsBlock::kWarningTemperature] = 40;
  s.bytes[TSettingsBlock::kFaultTemperature] = 50;
  s.bytes[TSettingsBlock::kMinBalancingDuration] = 30;
  protocol::WriteU16(s.bytes, TSettingsBlock::kMaxBalancingDuration, 300);
  s.SetTailMarker(TSettingsBlock::kMarker);
  return s;
}

bool IsHeader(std::span<const std::uint8_t, 64> c, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
              std::uint8_t b5) {
  return c[2] == b2 && c[3] == b3 && c[4] == b4 && c[5] == b5;
}

}  // namespace

ControllerModel::ControllerModel(std::uint32_t seed)
    : rng_(seed != 0 ? seed : 0x9E3779B9u), settings_(InitialSettings()) {
  // Scramble small seeds so that neighbouring seeds give unrelated controllers.
  for (int i = 0; i < 8; ++i) NextUniform();
  for (double& gain : channelGain_) gain = 1.0 + kMaxGainError * (2.0 * NextUniform() - 1.0);
  for (float& v : trueVoltages_) v = static_cast<float>(3.27 + 0.06 * NextUniform());
  trueTemperature_ = static_cast<float>(24.0 + 4.0 * NextUniform());
}

double ControllerModel::NextUniform() {
  // xorshift32 (Marsaglia): never zero once started from a non-zero state.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<double>(rng_) / 4294967296.0;
}

ControllerModel::Readings ControllerModel::Measure() const {
  Readings r;
  double trueStack = 0.0;
  for (std::size_t k = 0; k < 4; ++k) {
    trueStack += trueVoltages_[k];
    const double divider = static_cast<double>(k + 1);
    double count = std::round(trueStack * channelGain_[k] / divider / kAdcLsb);
    if (!std::isfinite(count)) count = 0.0;
    r.raw[k] = static_cast<std::uint16_t>(std::clamp(count, 0.0, 65535.0));
    r.stacks[k] = r.raw[k] * divider * kAdcLsb * static_cast<double>(FactorOf(settings_, k)) / kStartFactors[k] +
                  stackOffset[k];
  }
  r.cells[0] = static_cast<float>(r.stacks[0]);
  for (std::size_t k = 1; k < 4; ++k) r.cells[k] = static_cast<float>(r.stacks[k] - r.stacks[k - 1]);
  return r;
}

protocol::TStatusBlock ControllerModel::CurrentStatus() const {
  const Readings r = Measure();
  TStatusBlock st;
  auto& b = st.bytes;
  // Bytes 0 to 2, which the host does not interpret: a frame byte, the block size, a sequence count.
  b[0] = 0xAA;
  b[1] = static_cast<std::uint8_t>(TStatusBlock::kSize);
  b[2] = sequence_;
  constexpr std::array<std::size_t, 4> kRawAt{TStatusBlock::kCell1Raw, TStatusBlock::kCell2Raw,
                                              TStatusBlock::kCell3Raw, TStatusBlock::kCell4Raw};
  constexpr std::array<std::size_t, 4> kVoltageAt{TStatusBlock::kCell1Voltage, TStatusBlock::kCell2Voltage,
                                                  TStatusBlock::kCell3Voltage, TStatusBlock::kCell4Voltage};
  for (std::size_t k = 0; k < 4; ++k) {
    protocol::WriteU16(b, kRawAt[k], r.raw[k]);
    protocol::WriteSingle(b, kVoltageAt[k], r.cells[k]);
  }
  protocol::WriteU16(b, TStatusBlock::kTemperatureRaw, TemperatureCount(trueTemperature_));
  protocol::WriteSingle(b, TStatusBlock::kBatteryVoltage, static_cast<float>(r.stacks[3]));
  const std::int8_t degrees = WholeDegrees(trueTemperature_);
  b[TStatusBlock::kTemperature] = static_cast<std::uint8_t>(degrees);

  // Highest and lowest by the controller's own readings; a tie goes to the lower cell number.
  std::size_t hi = 0;
  std::size_t lo = 0;
  for (std::size_t k = 1; k < 4; ++k) {
    if (r.cells[k] > r.cells[hi]) hi = k;
    if (r.cells[k] < r.cells[lo]) lo = k;
  }
  protocol::WriteSingle(b, TStatusBlock::kHighestCellVoltage, r.cells[hi]);
  protocol::WriteSingle(b, TStatusBlock::kLowestCellVoltage, r.cells[lo]);
  b[TStatusBlock::kHighestCell] = static_cast<std::uint8_t>(hi + 1);
  b[TStatusBlock::kLowestCell] = static_cast<std::uint8_t>(lo + 1);
  b[TStatusBlock::kBalancer1Cell] = balancers_[0];
  b[TStatusBlock::kBalancer2Cell] = balancers_[1];
  protocol::WriteU16(b, TStatusBlock::kBalancingDuration, static_cast<std::uint16_t>(cycleMilliseconds_ / 1000));

  std::uint8_t flags = 0;
  if (balancing_) flags |= TStatusBlock::kBalancingBit;
  const float highest = r.cells[hi];
  if (highest >= settings_.WarningCellVoltage() || degrees >= static_cast<int>(settings_.WarningTemperature()))
    flags |= TStatusBlock::kWarningBit;
  if (highest >= settings_.FaultCellVoltage() || degrees >= static_cast<int>(settings_.FaultTemperature()))
    flags |= TStatusBlock::kFaultBit;
  b[TStatusBlock::kStateFlags] = flags;
  return st;
}

void ControllerModel::StartChargeCycle(std::uint32_t seed) {
  chargeCycle.emplace(seed);
  stillUntil_ = 0;
  cycleFrom_ = 0;
  // The start's own spread, scaled down to a rested pack's.
  constexpr double kRestedSpread = 0.1;
  for (std::size_t k = 0; k < 4; ++k) {
    const double offset = (trueVoltages_[k] - kCellRestVoltage) * kRestedSpread;
    trueVoltages_[k] = static_cast<float>(chargeCycle->CellTarget(k, steps_) + offset);
  }
  trueTemperature_ = static_cast<float>(chargeCycle->TemperatureTarget(steps_));
}

void ControllerModel::StartDemo(std::uint32_t seed, std::uint64_t stillSteps) {
  StartChargeCycle(seed);
  stillUntil_ = steps_ + stillSteps;
  cycleFrom_ = stillUntil_;
}

void ControllerModel::Step() {
  ++sequence_;
  const double cellPull = chargeCycle ? ChargeCycle::kPull : kCellPull;
  const bool still = steps_ < stillUntil_;
  // Before the cycle's start its targets are those of its opening rest.
  const std::uint64_t cycleStep = steps_ > cycleFrom_ ? steps_ - cycleFrom_ : 0;
  for (std::size_t k = 0; k < 4; ++k) {
    double v = trueVoltages_[k];
    const double target = chargeCycle ? chargeCycle->CellTarget(k, cycleStep) : kCellRestVoltage;
    // The draw is taken at rest too, so that the rest of the run stays the same sequence.
    const double noise = kCellNoise * (2.0 * NextUniform() - 1.0);
    if (drifting && !still) v += cellPull * (target - v) + noise;
    if (balancing_ && (balancers_[0] == k + 1 || balancers_[1] == k + 1)) v -= kBleedPerStep;
    trueVoltages_[k] = static_cast<float>(v);
  }
  double t = trueTemperature_;
  const double restTemperature = chargeCycle ? chargeCycle->TemperatureTarget(cycleStep) : kTemperatureRest;
  const double warming = kTemperaturePull * (restTemperature - t) + kTemperatureNoise * (2.0 * NextUniform() - 1.0);
  if (!still) t += warming;
  ++steps_;
  trueTemperature_ = static_cast<float>(t);
  if (balancing_) cycleMilliseconds_ += kStepMilliseconds;
  BeginOrEndBalancing(Measure());
}

// A cycle starts when the spread of the readings exceeds BalanceVoltageDifference:
// channel 1 bleeds the highest cell, channel 2 the second highest if it too is
// above the lowest by more than the difference. It ends once it has run
// MinBalancingDuration and the spread is back within the difference, or when
// it reaches MaxBalancingDuration. BalancingDuration shows the running cycle's
// seconds, 0 while idle.
void ControllerModel::BeginOrEndBalancing(const Readings& r) {
  std::array<std::size_t, 4> order{0, 1, 2, 3};
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return r.cells[a] > r.cells[b]; });
  const double lowest = r.cells[order[3]];
  const double difference = settings_.BalanceVoltageDifference();
  const bool spread = r.cells[order[0]] - lowest > difference;

  if (balancing_) {
    const int seconds = cycleMilliseconds_ / 1000;
    const bool minDone = seconds >= settings_.MinBalancingDuration();
    const bool maxDone = seconds >= settings_.MaxBalancingDuration();
    if (maxDone || (minDone && !spread)) {
      balancing_ = false;
      balancers_ = {0, 0};
      cycleMilliseconds_ = 0;
    }
    return;
  }
  if (!spread) return;
  balancing_ = true;
  cycleMilliseconds_ = 0;
  balancers_[0] = static_cast<std::uint8_t>(order[0] + 1);
  balancers_[1] = r.cells[order[1]] - lowest > difference ? static_cast<std::uint8_t>(order[1] + 1) : 0;
}

// The reply to every command echoes its byte 0 and carries its payload length in
// byte 1. A fetch answers the block that the last request asked for
// and consumes that request. A fetch with no request pending (none since the
// last fetch) answers a reply of length 0: there is nothing to hand out. Every
// other command is acknowledged with an echo of its bytes 0, 2 to 5 and length 0.
// A controller told to stay silent neither answers nor acts: the command is lost.
std::optional<Payload> ControllerModel::HandleCommand(std::span<const std::uint8_t, 64> command) {
  if (!answering) return std::nullopt;
  Payload reply{};
  reply[0] = command[0];

  if (command[0] == protocol::kFetchCode) {
    std::span<const std::uint8_t> block;
    if (requested_ == Pending::Status) block = statusSnapshot_.bytes;
    if (requested_ == Pending::Settings) block = settings_.bytes;
    requested_ = Pending::None;
    reply[protocol::kReplyLengthByte] = static_cast<std::uint8_t>(block.size());
    std::copy(block.begin(), block.end(), reply.begin() + protocol::kReplyPayloadStart);
    return reply;
  }

  std::copy_n(command.begin() + 2, 4, reply.begin() + 2);
  reply[protocol::kReplyLengthByte] = 0;
  if (command[0] != protocol::kCommandCode || command[1] != protocol::kCommandLength) return reply;

  constexpr std::uint8_t kAA = protocol::kStatusFrame;
  constexpr std::uint8_t k55 = protocol::kSettingsFrame;
  if (IsHeader(command, kAA, 0xFF, 0xFF, kAA)) {
    Step();
    statusSnapshot_ = CurrentStatus();
    requested_ = Pending::Status;
  } else if (IsHeader(command, kAA, 0xFF, 0xFF, k55)) {
    requested_ = Pending::Settings;
  } else if (IsHeader(command, k55, 0xFF, 0xFF, k55)) {
    // End of write: bytes written since the last end replace the committed ones; the others stay.
    for (std::size_t i = 0; i < TSettingsBlock::kSize; ++i) {
      if (written_[i]) settings_.bytes[i] = pending_.bytes[i];
    }
    written_.fill(false);
  } else if (command[2] == k55 && command[5] == k55 && command[3] < TSettingsBlock::kSize) {
    pending_.bytes[command[3]] = command[4];
    written_[command[3]] = true;
  }
  // Anything else is acknowledged and ignored.
  return reply;
}

Responder MakeResponder(ControllerModel& model) {
  return [&model](std::span<const std::uint8_t, 64> command) { return model.HandleCommand(command); };
}

}  // namespace sim
