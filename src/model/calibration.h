#pragma once
// The calibration calculator: new per-cell factors from voltages measured
// with a meter and the controller's own readings.

#include <array>
#include <optional>
#include <string>

#include "protocol/status_block.h"

struct FudgeFactors {
  float factor4, factor3, factor2, factor1;
  std::optional<std::string> error;  // the text of the first arithmetic error, if any
};

// measuredTexts are the measured voltages #4, #3, #2, #1 (rows 12 to 15).
// Each factor is measured / reading × its start value (5, 4, 3, 2), computed in
// extended precision and rounded once to a Single. The first arithmetic error
// stops the computation; the factors from the failing one on keep their start values.
FudgeFactors CalculateFudgeFactors(const protocol::TStatusBlock& status,
                                   const std::array<std::string, 4>& measuredTexts, char separator);
