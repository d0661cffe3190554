/*
 * Writes a status record as gauges in Prometheus' text format. A fixed table says which record
 * keys feed which gauge, and one pass over it writes each gauge's header and then its samples,
 * with the device label on every sample. Whether the block was read or not, the same function
 * writes uvra_up, so that series keeps its name and labels in both cases and only its value
 * changes.
 */
#include "cli/output/status_prometheus.h"

#include <cstdio>
#include <vector>

namespace cli {
namespace {

// One gauge: its series, each an optional extra label value and the record key it reads.
struct Gauge {
  const char* name;
  const char* help;
  const char* label = nullptr;  // the extra label's name, if the gauge has several series
  std::vector<std::pair<const char*, const char*>> series;
};

const std::vector<Gauge>& Gauges() {
  // Built on the first call and kept for the rest of the run. A gauge with a null label has one
  // series, whose empty label value is not written. Every key named here has to be in the record:
  // a renamed record key must be renamed here too.
  static const std::vector<Gauge> gauges{
      {"uvra_battery_voltage_volts", "Battery voltage.", nullptr, {{"", "battery_voltage"}}},
      {"uvra_cell_voltage_volts", "Cell voltage.", "cell",
       {{"1", "cell1_voltage"}, {"2", "cell2_voltage"}, {"3", "cell3_voltage"}, {"4", "cell4_voltage"}}},
      {"uvra_cell_raw", "Raw converter reading of the cell's channel.", "cell",
       {{"1", "cell1_raw"}, {"2", "cell2_raw"}, {"3", "cell3_raw"}, {"4", "cell4_raw"}}},
      {"uvra_temperature_celsius", "Battery temperature.", nullptr, {{"", "temperature"}}},
      {"uvra_temperature_raw", "Raw converter reading of the temperature sensor.", nullptr,
       {{"", "temperature_raw"}}},
      {"uvra_highest_cell", "Number of the cell with the highest voltage.", nullptr, {{"", "highest_cell"}}},
      {"uvra_highest_cell_voltage_volts", "Highest cell voltage.", nullptr, {{"", "highest_cell_voltage"}}},
      {"uvra_lowest_cell", "Number of the cell with the lowest voltage.", nullptr, {{"", "lowest_cell"}}},
      {"uvra_lowest_cell_voltage_volts", "Lowest cell voltage.", nullptr, {{"", "lowest_cell_voltage"}}},
      {"uvra_balancer_cell", "Cell the balancer is connected to (0: none).", "balancer",
       {{"1", "balancer1_cell"}, {"2", "balancer2_cell"}}},
      {"uvra_balancing_duration_seconds", "Balancing cycle duration.", nullptr, {{"", "balancing_duration"}}},
      {"uvra_state_flags", "The controller's state byte.", nullptr, {{"", "state_flags"}}},
      {"uvra_balancing", "1 while the controller balances cells.", nullptr, {{"", "balancing"}}},
      {"uvra_warning", "1 while the controller signals a warning.", nullptr, {{"", "warning"}}},
      {"uvra_fault", "1 while the controller signals a fault.", nullptr, {{"", "fault"}}},
  };
  return gauges;
}

// The format wants HELP and TYPE once for a metric, ahead of its samples, so this is written per
// gauge and not per series.
std::string Header(const char* name, const char* help) {
  return std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + " gauge\n";
}

std::string SampleValue(const nlohmann::ordered_json& value) {
  // The format knows numbers only, so a boolean becomes 1 or 0. Whatever is neither boolean nor
  // number, such as null, ends as NaN, which keeps the series in the output instead of dropping
  // it.
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number()) return value.dump();
  return "NaN";  // a Single that is no number
}

// `labels` comes with its braces, unlike the result of DeviceLabel, which callers can still
// extend.
std::string UpGauge(const std::string& labels, bool up) {
  return Header("uvra_up", "1 when the controller's status block was read, 0 when it could not be.") + "uvra_up" +
         labels + (up ? " 1\n" : " 0\n");
}

std::string DeviceLabel(const std::string& device) { return "device=\"" + PrometheusLabelValue(device) + '"'; }

}  // namespace

std::string PrometheusLabelValue(std::string_view text) {
  std::string escaped;
  // Each character of the input is looked at once, so a backslash added here is not escaped again:
  // a"b becomes a\"b.
  for (const char c : text) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '"') escaped += "\\\"";
    else if (c == '\n') escaped += "\\n";
    else escaped += c;
  }
  return escaped;
}

std::string StatusPrometheusText(const nlohmann::ordered_json& record, const std::string& device,
                                 std::chrono::system_clock::time_point received) {
  const std::string deviceLabel = DeviceLabel(device);
  std::string text = UpGauge('{' + deviceLabel + '}', true);
  // Seconds with the milliseconds written exactly, not as the nearest double.
  const auto milliseconds =
      std::chrono::floor<std::chrono::milliseconds>(received.time_since_epoch()).count();
  char seconds[32];
  // 1700000000005 ms splits into 1700000000 and 5. The padding to three digits makes that
  // 1700000000.005; without it the text would read .5, half a second.
  std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  text += Header("uvra_status_time_seconds", "Unix time at which the status block was received.");
  text += "uvra_status_time_seconds{" + deviceLabel + "} " + seconds + '\n';
  for (const Gauge& gauge : Gauges()) {
    text += Header(gauge.name, gauge.help);
    for (const auto& [labelValue, key] : gauge.series) {
      std::string labels = deviceLabel;
      // The second cell's series gets device="NAME",cell="2", which tells it from the other series
      // of the same gauge.
      if (gauge.label) labels += std::string(",") + gauge.label + "=\"" + labelValue + '"';
      // at() throws when the record lacks the key, so a table entry that does not fit the record
      // ends the call and never yields a sample.
      text += std::string(gauge.name) + '{' + labels + "} " + SampleValue(record.at(key)) + '\n';
    }
  }
  return text;
}

std::string StatusPrometheusDown(const std::string& device) { return UpGauge('{' + DeviceLabel(device) + '}', false); }

}  // namespace cli
