/*
 * Goes through decimal text, because a direct cast to double would show the float's binary
 * rounding as extra digits.
 */
#include "model/text/json_number.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace model {

nlohmann::json SingleValue(float value) {
  if (!std::isfinite(value)) return nullptr;
  char digits[32];
  const auto shortest = std::to_chars(std::begin(digits), std::end(digits), value);
  double asDouble = 0;
  std::from_chars(std::begin(digits), shortest.ptr, asDouble);
  return asDouble;
}

}  // namespace model
