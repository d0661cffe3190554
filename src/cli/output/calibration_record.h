#pragma once
// What uvra-cli keeps of a calibration: the check's result as JSON, the
// record that `calibrate --record` appends (one JSON object a line), and the
// one-line summaries that `records` lists.

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/calibration/calibration_check.h"

namespace cli {

// The check as an object: tolerance, passed, each quantity's meter value,
// mean, error, spread and result, and with `withSamples` every sample.
nlohmann::ordered_json CheckJson(const model::CheckResult& result, bool withSamples);

// The adapter a calibration ran on, as the record names it (the caller
// takes it from the link).
struct RecordedAdapter {
  std::string path;
  std::string manufacturer;
  std::string product;
};

// What one calibration leaves in the record file; cell k's values at index k-1.
struct CalibrationFacts {
  std::chrono::system_clock::time_point time;
  RecordedAdapter adapter;
  std::optional<std::string> operatorName;
  std::optional<std::string> meter;
  std::array<double, 4> measured{};
  std::array<float, 4> readingsBefore{};  // the controller's reading of each measured quantity
  std::array<float, 4> factorsBefore{};
  std::array<float, 4> newFactors{};
  bool writeAsked = false;
  bool verified = false;
  std::optional<std::string> writeFailure;  // why the write is not verified
  std::optional<model::CheckResult> check;  // none: not run
  std::optional<std::string> checkStopped;  // why the check ended before its last sample
};

nlohmann::ordered_json CalibrationRecord(const CalibrationFacts& facts);

// One line per record for people: time, adapter, operator, meter, outcome, new factors.
std::string RecordTextLine(const nlohmann::ordered_json& record);
std::string RecordsCsvHeader();
std::string RecordCsvLine(const nlohmann::ordered_json& record);

}  // namespace cli
