#pragma once
// What the bench log keeps of a "Cal Calc": a record shaped like the one
// `uvra-cli calibrate --record` writes, and the factors before and after for
// the calibration's event. The write comes later, by "Write Settings", and is
// logged as a settings write of its own; the record says it was not asked.

#include <array>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "link/usb.h"
#include "model/calibration/calibration.h"
#include "model/calibration/stack_readings.h"

namespace ui {

struct WindowCalibration {
  std::chrono::system_clock::time_point time;
  std::string tool;  // program and version
  USB::AdapterIdentity adapter;
  model::StackVoltages measured{};        // the meter's values, cell 1's stack first
  model::StackVoltages readingsBefore{};  // the controller's readings of the same stacks
  model::FudgeFactorSet factorsBefore{};  // cells 4 to 1, as the calculator holds them
  model::FudgeFactorSet factors{};        // cells 4 to 1
};

nlohmann::json CalibrationLogRecord(const WindowCalibration& calibration);
// {"factors_before": [...], "factors": [...]}, cell 1 first.
nlohmann::json CalibrationFactorsDetail(const WindowCalibration& calibration);

}  // namespace ui
