// The calibration calculator with any readings and any measured texts: four
// raw Single patterns in the status block (signalling NaNs, infinities,
// subnormals, zeros included), four texts typed into rows 12 to 15, and any
// factors the controller may have held when it made the readings.
//
// Input: 16 bytes, the little-endian Singles BatteryVoltage, Cell3Voltage,
// Cell2Voltage and Cell1Voltage; one byte whose bit 0 picks the decimal
// separator and whose bit 1 says that the factors the controller held follow
// (16 bytes, the Singles of cells 4 to 1; else it held its start factors);
// then the measured texts #4 to #1, one per line.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "model/calibration/calibration.h"
#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace {

using protocol::TStatusBlock;

bool IsArithmeticError(const std::string& text) {
  return text == "Floating point division by zero" || text == "Invalid floating point operation" ||
         text == "Floating point overflow";
}

bool SameFactors(const model::FudgeFactors& a, const model::FudgeFactors& b) {
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  return bits(a.factor4) == bits(b.factor4) && bits(a.factor3) == bits(b.factor3) &&
         bits(a.factor2) == bits(b.factor2) && bits(a.factor1) == bits(b.factor1) && a.error == b.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  TStatusBlock status{};
  for (const std::size_t offset : {TStatusBlock::kBatteryVoltage, TStatusBlock::kCell3Voltage,
                                   TStatusBlock::kCell2Voltage, TStatusBlock::kCell1Voltage}) {
    const auto single = input.TakeArray<4>();
    std::copy(single.begin(), single.end(), status.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  const std::uint8_t flags = input.TakeByte();
  const char separator = fuzz::SeparatorFrom(flags);
  std::optional<model::FudgeFactorSet> held;
  if (flags & 2) {
    held.emplace();
    for (float& factor : *held) factor = std::bit_cast<float>(input.TakeArray<4>());
  }
  const std::vector<std::string> lines = input.TakeLines();
  std::array<std::string, 4> measured;
  for (std::size_t k = 0; k < measured.size() && k < lines.size(); ++k) measured[k] = lines[k];

  const auto calculate = [&](const std::array<std::string, 4>& texts, char decimal) {
    return held ? model::CalculateFudgeFactors(status, texts, decimal, *held) : model::CalculateFudgeFactors(status, texts, decimal);
  };
  const model::FudgeFactors result = calculate(measured, separator);
  if (result.error) {
    fuzz::Check(IsArithmeticError(*result.error), "the calculator reported an unknown error");
    // Cell 1's factor comes last, so any error leaves it as the controller held it.
    const float heldFactor1 = held.value_or(model::kStartFudgeFactors)[3];
    fuzz::Check(std::bit_cast<std::uint32_t>(result.factor1) == std::bit_cast<std::uint32_t>(heldFactor1),
                "an error left cell 1's factor changed");
  }
  // The rows show every outcome, finite or not.
  for (const float factor : {result.factor4, result.factor3, result.factor2, result.factor1}) {
    fuzz::Check(!platform::FormatFixed(platform::WidenSingleForDisplay(factor), 7, 4, separator).empty(),
                "a factor has no text");
  }

  // The same texts in the other locale give the same factors.
  const char other = separator == '.' ? ',' : '.';
  bool comparable = true;
  std::array<std::string, 4> swapped;
  for (std::size_t k = 0; k < measured.size(); ++k) {
    comparable = comparable && measured[k].find(other) == std::string::npos;
    swapped[k] = fuzz::WithSeparator(measured[k], separator, other);
  }
  if (comparable) {
    fuzz::Check(SameFactors(calculate(swapped, other), result),
                "the same measured texts calculate differently with the other separator");
  }
  return 0;
}
