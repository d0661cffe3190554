/*
 * Turns one calibration into JSON. Voltages are rounded and factors reversed into cell order by
 * two helpers; the record and the event detail share the one for factors, so both list them alike.
 */
#include "ui/window/calibration_log_record.h"

#include <cmath>

#include "model/text/iso_time.h"
#include "model/text/json_number.h"

namespace ui {
namespace {

constexpr int kVoltDecimals = 6;  // a microvolt

nlohmann::json Volts(const model::StackVoltages& values) {
  nlohmann::json list = nlohmann::json::array();
  for (const double v : values) {
    // JSON has no NaN or infinity; a null in their place keeps the later voltages at their own
    // index.
    if (!std::isfinite(v)) {
      list.push_back(nullptr);
      continue;
    }
    const double scale = std::pow(10.0, kVoltDecimals);
    // For example 3.30000012 times 1e6 is 3300000.12, which rounds to 3300000 and comes back as
    // 3.3.
    list.push_back(std::round(v * scale) / scale);
  }
  return list;
}

// Cell 1 first, as the records list them; the calculator holds cell 4's first.
nlohmann::json CellFirst(const model::FudgeFactorSet& fromCell4) {
  nlohmann::json list = nlohmann::json::array();
  // Walked backwards, {f4, f3, f2, f1} becomes [f1, f2, f3, f4].
  for (auto it = fromCell4.rbegin(); it != fromCell4.rend(); ++it) list.push_back(model::SingleValue(*it));
  return list;
}

}  // namespace

nlohmann::json CalibrationLogRecord(const WindowCalibration& calibration) {
  nlohmann::json record;
  record["time"] = model::IsoTime(calibration.time);
  record["tool"] = calibration.tool;
  record["adapter"] = {{"path", calibration.adapter.path},
                       {"manufacturer", calibration.adapter.manufacturer},
                       {"product", calibration.adapter.product}};
  // Null rather than left out: the keys are present although WindowCalibration carries no value
  // for them.
  record["operator"] = nullptr;
  record["meter"] = nullptr;
  record["measured"] = Volts(calibration.measured);
  record["readings_before"] = Volts(calibration.readingsBefore);
  record["factors_before"] = CellFirst(calibration.factorsBefore);
  record["factors"] = CellFirst(calibration.factors);
  record["write"] = {{"asked", false}, {"verified", false}, {"failure", nullptr}};
  record["check"] = nullptr;
  return record;
}

nlohmann::json CalibrationFactorsDetail(const WindowCalibration& calibration) {
  return {{"factors_before", CellFirst(calibration.factorsBefore)}, {"factors", CellFirst(calibration.factors)}};
}

}  // namespace ui
