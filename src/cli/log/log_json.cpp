/*
 * Formats a log row's place as JSON; ordered_json keeps keys in insertion order, so the
 * assignments fix the output order.
 */
#include "cli/log/log_json.h"

#include "model/text/iso_time.h"

namespace cli {

std::string LogTimeText(model::WallTime time) { return model::IsoTime(time); }

nlohmann::ordered_json PlaceJson(const store::RowPlace& place) {
  nlohmann::ordered_json json;
  json["time"] = LogTimeText(place.utc);
  json["session"] = place.session;
  json["seq"] = place.seq;
  return json;
}

}  // namespace cli
