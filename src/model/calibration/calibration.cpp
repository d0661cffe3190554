/*
 * Computes new factors by scaling the held ones by measured over read voltage. The measured texts
 * and the sums of the controller's readings are prepared first, in the order 4, 3, 2, 1, and one
 * loop then combines them index by index. An arithmetic error ends the work and is returned as
 * text beside the factors.
 */
#include "model/calibration/calibration.h"

#include "model/settings/cell_values.h"

#include "platform/float_arith.h"
#include "platform/number_text.h"

using platform::Add;
using platform::Divide;
using platform::Multiply;
using platform::ToDouble;
using platform::WidenSingle;

namespace model {

FudgeFactorSet FudgeFactorsOf(const protocol::TSettingsBlock& block) {
  return {block.FudgeFactor4(), block.FudgeFactor3(), block.FudgeFactor2(), block.FudgeFactor1()};
}

FudgeFactors CalculateFudgeFactors(const protocol::TStatusBlock& status,
                                   const std::array<std::string, 4>& measuredTexts, char separator) {
  return CalculateFudgeFactors(status, measuredTexts, separator, kStartFudgeFactors);
}

FudgeFactors CalculateFudgeFactors(const protocol::TStatusBlock& status,
                                   const std::array<std::string, 4>& measuredTexts, char separator,
                                   const FudgeFactorSet& held) {
  // Starting from the held values is what leaves a factor unchanged when the calculation stops
  // before reaching it.
  FudgeFactors result{held[0], held[1], held[2], held[3], std::nullopt};
  try {
    // All four texts are converted before any factor is touched, so a FloatError here returns the
    // held set whole.
    std::array<double, 4> measured{};
    for (std::size_t k = 0; k < measured.size(); ++k) {
      measured[k] = ToDouble(model::ReadMeasuredCell(k, measuredTexts[k], separator).value);
    }
    // The controller's reading of the same stack of cells: the battery, cells 1 to 3, 1 to 2, cell 1.
    const std::array<double, 4> divisors{
        ToDouble(WidenSingle(status.BatteryVoltage())),
        ToDouble(Add(Add(WidenSingle(status.Cell3Voltage()), WidenSingle(status.Cell2Voltage())),
                     WidenSingle(status.Cell1Voltage()))),
        ToDouble(Add(WidenSingle(status.Cell2Voltage()), WidenSingle(status.Cell1Voltage()))),
        ToDouble(WidenSingle(status.Cell1Voltage())),
    };
    const std::array<float*, 4> factors{&result.factor4, &result.factor3, &result.factor2, &result.factor1};
    // With 16.4 measured, 16.0 read and 5 held, the factor becomes 16.4 / 16.0 × 5 = 5.125. If k =
    // 2 fails, factor4 and factor3 are already new while factor2 and factor1 stay held.
    for (std::size_t k = 0; k < factors.size(); ++k) {
      *factors[k] = platform::ToSingle(Multiply(Divide(measured[k], divisors[k]), WidenSingle(*factors[k])));
    }
  } catch (const platform::FloatError& error) {
    result.error = error.what();
  }
  return result;
}

}  // namespace model
