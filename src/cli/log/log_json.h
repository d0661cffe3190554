#pragma once
// The pieces every log listing writes alike: a row's time and place.

#include <nlohmann/json.hpp>
#include <string>

#include "model/history/history.h"
#include "store/query/log_reader.h"

namespace cli {

// UTC, ISO 8601 with milliseconds, as status writes its times.
std::string LogTimeText(model::WallTime time);

// "time", "session" and "seq" of a row, in that order, for its JSON line.
nlohmann::ordered_json PlaceJson(const store::RowPlace& place);

}  // namespace cli
