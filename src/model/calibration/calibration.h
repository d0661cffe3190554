#pragma once
// The calibration calculator: new per-cell factors from voltages measured
// with a meter and the controller's own readings.

#include <array>
#include <optional>
#include <string>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace model {

struct FudgeFactors {
  float factor4, factor3, factor2, factor1;
  std::optional<std::string> error;  // the text of the first arithmetic error, if any
};

// The factors of cells 4, 3, 2 and 1, in that order.
using FudgeFactorSet = std::array<float, 4>;

// The factors a controller starts with, and holds until it is calibrated.
inline constexpr FudgeFactorSet kStartFudgeFactors{5.0f, 4.0f, 3.0f, 2.0f};

// The factors that a settings block carries.
FudgeFactorSet FudgeFactorsOf(const protocol::TSettingsBlock& block);

// measuredTexts are the measured voltages #4, #3, #2, #1 (rows 12 to 15).
// Each factor is measured / reading × the factor that the controller held
// when it made the reading (`held`): a reading is the true voltage scaled by
// that factor, so this gives the factor that makes the reading true. Computed
// in extended precision and rounded once to a Single. The first arithmetic
// error stops the computation; the factors from the failing one on keep their
// held values, so that writing them changes nothing the calculation did not reach.
FudgeFactors CalculateFudgeFactors(const protocol::TStatusBlock& status,
                                   const std::array<std::string, 4>& measuredTexts, char separator,
                                   const FudgeFactorSet& held);

// As above for a controller that holds its start factors (5, 4, 3, 2).
FudgeFactors CalculateFudgeFactors(const protocol::TStatusBlock& status,
                                   const std::array<std::string, 4>& measuredTexts, char separator);

}  // namespace model
