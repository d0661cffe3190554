#pragma once
// A status block as one line of InfluxDB line protocol, what Telegraf's exec
// and tail inputs and `influx write` take: the measurement, the device as a
// tag, every field typed (floats, integers with "i", booleans, the state as a
// string) and the time received in nanoseconds.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cli {

inline constexpr const char* kInfluxMeasurement = "uvra";

// A measurement name, tag key, tag value or field key with its commas, equals
// signs and blanks escaped by a backslash.
std::string InfluxEscapeKey(std::string_view text);

// One line, without the line break, from a record of StatusRecord. Fields
// that have no value (null) are left out, since the protocol has no null.
std::string StatusInfluxLine(const nlohmann::ordered_json& record, const std::string& device,
                             std::chrono::system_clock::time_point received);

}  // namespace cli
