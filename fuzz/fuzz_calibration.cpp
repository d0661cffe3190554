// The calibration calculator with any readings and any measured texts: four
// raw Single patterns in the status block (signalling NaNs, infinities,
// subnormals, zeros included) and four texts typed into rows 12 to 15.
//
// Input: 16 bytes, the little-endian Singles BatteryVoltage, Cell3Voltage,
// Cell2Voltage and Cell1Voltage; one byte whose bit 0 picks the decimal
// separator; then the measured texts #4 to #1, one per line.

#include <bit>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "model/calibration.h"
#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace {

using protocol::TStatusBlock;

bool IsArithmeticError(const std::string& text) {
  return text == "Floating point division by zero" || text == "Invalid floating point operation" ||
         text == "Floating point overflow";
}

bool SameFactors(const FudgeFactors& a, const FudgeFactors& b) {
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
  const char separator = fuzz::SeparatorFrom(input.TakeByte());
  const std::vector<std::string> lines = input.TakeLines();
  std::array<std::string, 4> measured;
  for (std::size_t k = 0; k < measured.size() && k < lines.size(); ++k) measured[k] = lines[k];

  const FudgeFactors result = CalculateFudgeFactors(status, measured, separator);
  if (result.error) {
    fuzz::Check(IsArithmeticError(*result.error), "the calculator reported an unknown error");
    // Cell 1's factor comes last, so any error leaves it at its start value.
    fuzz::Check(result.factor1 == 2.0f, "an error left cell 1's factor changed");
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
    fuzz::Check(SameFactors(CalculateFudgeFactors(status, swapped, other), result),
                "the same measured texts calculate differently with the other separator");
  }
  return 0;
}
