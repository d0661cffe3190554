#pragma once
// CSV fields as the status records and the calibration records write them.

#include <nlohmann/json.hpp>
#include <string>

namespace model {

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
// A JSON scalar as a CSV field: strings without their quotes, null as empty.
std::string CsvValue(const nlohmann::ordered_json& value);

}  // namespace model
