/*
 * Turns JSON scalars into CSV fields: strings go through CsvField for quoting, numbers and
 * booleans are written as JSON prints them.
 */
#include "model/text/csv_field.h"

namespace model {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside is doubled, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string CsvValue(const nlohmann::ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return CsvField(value.get<std::string>());
  return value.dump();
}

}  // namespace model
