/*
 * Turns the facts of one calibration into an ordered JSON record, and such a record into a
 * tab-separated line for people or a CSV row. CalibrationRecord embeds what CheckJson builds,
 * samples included. The two line writers work from the JSON alone: they look members up through
 * Member and Item, which give null for whatever is absent, and share Outcome for the result in
 * words. The CSV header and row come from separate functions that must keep the same column order.
 */
#include "cli/output/calibration_record.h"

#include <cmath>
#include <cstdio>

#include "cli/version.h"
#include "model/text/csv_field.h"
#include "model/text/iso_time.h"
#include "model/text/json_number.h"

namespace cli {
namespace {

// A measured value to a fixed number of decimals; null when not a number.
nlohmann::ordered_json Rounded(double value, int decimals) {
  // JSON has no NaN or infinity, so a value that is not finite becomes null.
  if (!std::isfinite(value)) return nullptr;
  // With 6 decimals, 3.30012345 is scaled to 3300123.45, rounded to 3300123 and kept as 3.300123.
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

constexpr int kVoltDecimals = 6;        // a microvolt
constexpr int kMillivoltDecimals = 3;   // a microvolt

nlohmann::ordered_json Singles(const std::array<float, 4>& values) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const float v : values) {
    nlohmann::ordered_json value;
    value = model::SingleValue(v);
    list.push_back(value);
  }
  return list;
}

// The record's outcome in a word or two: what a technician looks for first.
std::string Outcome(const nlohmann::ordered_json& record) {
  // The tests follow the order of the work, and the first that fails decides: a write nobody asked
  // for is "not written", not a failed one, although its verified flag is false as well.
  const auto& write = record.value("write", nlohmann::ordered_json::object());
  if (!write.value("asked", false)) return "not written";
  if (!write.value("verified", false)) return "write FAILED";
  // An absent check and a null one both arrive here as null; check_stopped then tells a check cut
  // short from one that was not run.
  const auto& check = record.value("check", nlohmann::ordered_json());
  if (check.is_null()) return record.contains("check_stopped") ? "check not completed" : "written, not checked";
  return check.value("passed", false) ? "check passed" : "check FAILED";
}

// Strings go out without their JSON quotes and null as nothing; anything else is dumped without
// indentation, so it stays on one line.
std::string Text(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::string FactorText(const nlohmann::ordered_json& value) {
  // The dash holds the place of a missing factor, so that those after it keep their position.
  if (!value.is_number()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value.get<double>());
  return text;
}

const nlohmann::ordered_json& Member(const nlohmann::ordered_json& object, const char* key) {
  // One null that outlives the call, so that a reference to it can be returned and searched again:
  // looking up "path" in a missing "adapter" gives null too. A member that is found is a reference
  // into `object`, which must outlive its use.
  static const nlohmann::ordered_json none;
  if (!object.is_object()) return none;
  const auto found = object.find(key);
  return found == object.end() ? none : *found;
}

const nlohmann::ordered_json& Item(const nlohmann::ordered_json& list, std::size_t index) {
  static const nlohmann::ordered_json none;
  // An index past the end gives null as well, so callers may ask for four items whatever the list
  // holds.
  return list.is_array() && index < list.size() ? list[index] : none;
}

}  // namespace

nlohmann::ordered_json CheckJson(const model::CheckResult& result, bool withSamples) {
  nlohmann::ordered_json check;
  check["passed"] = result.Passed();
  check["tolerance_mv"] = result.toleranceMillivolts;
  check["sample_count"] = result.samples.size();
  check["balancing_seen"] = result.BalancingSeen();
  nlohmann::ordered_json quantities = nlohmann::ordered_json::array();
  // The index pairs each result with its name, and the list keeps this order; RecordCsvLine
  // numbers its error and spread columns by it.
  for (std::size_t k = 0; k < model::kCheckQuantities; ++k) {
    const model::QuantityCheck& q = result.quantities[k];
    nlohmann::ordered_json quantity;
    quantity["quantity"] = model::kCheckQuantityNames[k];
    quantity["meter"] = Rounded(q.meter, kVoltDecimals);
    quantity["mean"] = Rounded(q.mean, kVoltDecimals);
    quantity["error_mv"] = Rounded(q.errorMillivolts, kMillivoltDecimals);
    quantity["spread_mv"] = Rounded(q.spreadMillivolts, kMillivoltDecimals);
    quantity["result"] = model::VerdictName(q.verdict);
    quantities.push_back(quantity);
  }
  check["quantities"] = quantities;
  // Present only when the check did not pass; RecordTextLine puts it at the end of such a record's
  // line.
  if (!result.Passed()) check["failures"] = model::CheckFailures(result);
  if (withSamples) {
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const model::CheckSample& sample : result.samples) {
      nlohmann::ordered_json entry;
      nlohmann::ordered_json readings = nlohmann::ordered_json::array();
      for (const double reading : sample.readings) readings.push_back(Rounded(reading, kVoltDecimals));
      entry["readings"] = readings;
      entry["balancing"] = sample.balancing;
      samples.push_back(entry);
    }
    check["samples"] = samples;
  }
  return check;
}

nlohmann::ordered_json CalibrationRecord(const CalibrationFacts& facts) {
  // ordered_json keeps keys as they were inserted, so the order of the assignments below is the
  // order in the record.
  nlohmann::ordered_json record;
  record["time"] = model::IsoTime(facts.time);
  record["tool"] = std::string("uvra-cli ") + kVersion;
  record["adapter"] = {{"path", facts.adapter.path},
                       {"manufacturer", facts.adapter.manufacturer},
                       {"product", facts.adapter.product}};
  // A fact that was not given is written as null, so its key is still there.
  record["operator"] = facts.operatorName ? nlohmann::ordered_json(*facts.operatorName) : nullptr;
  record["meter"] = facts.meter ? nlohmann::ordered_json(*facts.meter) : nullptr;
  nlohmann::ordered_json measured = nlohmann::ordered_json::array();
  for (const double v : facts.measured) measured.push_back(Rounded(v, kVoltDecimals));
  record["measured"] = measured;
  record["readings_before"] = Singles(facts.readingsBefore);
  record["factors_before"] = Singles(facts.factorsBefore);
  record["factors"] = Singles(facts.newFactors);
  record["write"] = {{"asked", facts.writeAsked},
                     {"verified", facts.verified},
                     {"failure", facts.writeFailure ? nlohmann::ordered_json(*facts.writeFailure) : nullptr}};
  record["check"] = facts.check ? CheckJson(*facts.check, true) : nullptr;
  // Left out rather than null when the check was not stopped, because Outcome tests only whether
  // the key exists.
  if (facts.checkStopped) record["check_stopped"] = *facts.checkStopped;
  return record;
}

std::string RecordTextLine(const nlohmann::ordered_json& record) {
  const nlohmann::ordered_json& factors = Member(record, "factors");
  std::string line = Text(Member(record, "time")) + '\t' + Text(Member(Member(record, "adapter"), "path")) + '\t' +
                     Text(Member(record, "operator")) + '\t' + Text(Member(record, "meter")) + '\t' +
                     Outcome(record) + '\t';
  // Factors 1, 1.00126 and 0.9987 with a null fourth give "1.0000 1.0013 0.9987 -".
  for (std::size_t k = 0; k < 4; ++k) line += (k > 0 ? " " : "") + FactorText(Item(factors, k));
  const nlohmann::ordered_json& check = Member(record, "check");
  if (check.is_object() && !check.value("passed", true)) line += '\t' + Text(Member(check, "failures"));
  return line;
}

std::string RecordsCsvHeader() {
  // Eight fixed columns, three groups of four, verified and four pairs of error and spread make 29
  // columns; a change here needs the same change in RecordCsvLine.
  std::string header = "time,tool,adapter_path,adapter_manufacturer,adapter_product,operator,meter,outcome";
  for (const char* group : {"measured", "factor_before", "factor"}) {
    for (int k = 1; k <= 4; ++k) header += std::string(",") + group + "_" + std::to_string(k);
  }
  header += ",verified";
  for (int k = 1; k <= 4; ++k) header += ",error_mv_" + std::to_string(k) + ",spread_mv_" + std::to_string(k);
  return header;
}

std::string RecordCsvLine(const nlohmann::ordered_json& record) {
  const nlohmann::ordered_json& adapter = Member(record, "adapter");
  // The outcome goes through CsvField because it can hold a comma itself, as in "written, not
  // checked".
  std::string line = model::CsvValue(Member(record, "time")) + ',' + model::CsvValue(Member(record, "tool")) + ',' +
                     model::CsvValue(Member(adapter, "path")) + ',' +
                     model::CsvValue(Member(adapter, "manufacturer")) + ',' +
                     model::CsvValue(Member(adapter, "product")) + ',' +
                     model::CsvValue(Member(record, "operator")) + ',' + model::CsvValue(Member(record, "meter")) +
                     ',' + model::CsvField(Outcome(record));
  // These are the record's own keys, plural where the header is singular: factors_before[0] fills
  // the column factor_before_1.
  for (const char* group : {"measured", "factors_before", "factors"}) {
    for (std::size_t k = 0; k < 4; ++k) line += ',' + model::CsvValue(Item(Member(record, group), k));
  }
  line += ',' + model::CsvValue(Member(Member(record, "write"), "verified"));
  const nlohmann::ordered_json& quantities = Member(Member(record, "check"), "quantities");
  // Runs four times whatever the record holds: without a check every lookup gives null, but the
  // commas are still written and the row keeps its 29 columns.
  for (std::size_t k = 0; k < 4; ++k) {
    const nlohmann::ordered_json& q = Item(quantities, k);
    line += ',' + model::CsvValue(Member(q, "error_mv")) + ',' + model::CsvValue(Member(q, "spread_mv"));
  }
  return line;
}

}  // namespace cli
