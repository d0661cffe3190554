#pragma once
// A status block in Prometheus' text exposition format, for node_exporter's
// textfile collector: HELP and TYPE lines, every quantity a gauge labelled
// with the device, and uvra_up saying whether the block could be read at all.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cli {

// A label value with its backslashes, quotes and line breaks escaped.
std::string PrometheusLabelValue(std::string_view text);

// The whole exposition of one block from a record of StatusRecord.
std::string StatusPrometheusText(const nlohmann::ordered_json& record, const std::string& device,
                                 std::chrono::system_clock::time_point received);

// The exposition when no block could be read: uvra_up 0 and no values, so
// that nothing old is scraped as if it were fresh.
std::string StatusPrometheusDown(const std::string& device);

}  // namespace cli
