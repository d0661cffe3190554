#pragma once
// A Single in the JSON that the records and uvra-cli write.

#include <nlohmann/json.hpp>

namespace model {

// A Single as a JSON number: the shortest decimal that reads back as the same
// Single (13.2, not 13.199999809265137). Not-a-number and infinities, which
// JSON cannot carry, become null.
nlohmann::json SingleValue(float value);

}  // namespace model
