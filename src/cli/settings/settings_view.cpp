/*
 * Writes a settings block as labelled text or as a JSON record, and reads changes back from such
 * JSON or from KEY=VALUE arguments. Both readers pass each value as text through Take, so a file
 * and a typed argument meet the same limits and the same ban on duplicates. Reading stops at the
 * first fault with error set, and changes may then already hold earlier rows, so a caller must
 * look at error first.
 */
#include "cli/settings/settings_view.h"

#include <charconv>
#include <regex>
#include <vector>

#include "cli/output/label_rows.h"
#include "cli/output/message_text.h"
#include "model/settings/settings_texts.h"
#include "model/text/hex.h"
#include "model/text/json_number.h"
#include "protocol/byte_fields.h"

namespace cli {

using protocol::SettingsRow;

void WriteSettingsText(std::ostream& out, const protocol::TSettingsBlock& block) {
  const model::SettingsRowTexts texts = model::SettingsTexts(block, '.');
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t row = 0; row < texts.size(); ++row) rows.emplace_back(model::kSettingsRowLabels[row], texts[row]);
  rows.emplace_back("Raw bytes", model::HexBytes(block.bytes));
  WriteRows(out, rows);
}

// The field names here are the ones ReadSettingsFile and ReadEntry accept, so a new one must be
// added there too or the record is refused when read back. ordered_json keeps the fields in the
// order they are set.
nlohmann::ordered_json SettingsRecord(const protocol::TSettingsBlock& block) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (std::size_t row = 0; row < protocol::kSettingsRows.size(); ++row) {
    const SettingsRow& field = protocol::kSettingsRows[row];
    nlohmann::ordered_json entry;
    entry["row"] = row;
    entry["key"] = kSettingsKeys[row];
    entry["label"] = model::kSettingsRowLabels[row];
    switch (field.kind) {
      case SettingsRow::Kind::Single:
        entry["value"] = model::SingleValue(protocol::ReadSingle(block.bytes, field.offset));
        break;
      case SettingsRow::Kind::Byte:
        entry["value"] = block.bytes[field.offset];
        break;
      case SettingsRow::Kind::Word:
        entry["value"] = protocol::ReadU16(block.bytes, field.offset);
        break;
    }
    rows.push_back(entry);
  }
  nlohmann::ordered_json record;
  record["settings"] = rows;
  record["raw"] = model::HexBytes(block.bytes);
  return record;
}

namespace {

// A name from the file, quoted and escaped as a JSON string: a line feed or a
// terminal's control sequence in the file cannot break or colour the message.
std::string Quoted(const std::string& text) {
  // The replace handler puts a substitute character for invalid UTF-8; the default one would throw
  // while the message is being made.
  return nlohmann::json(ShortenedForMessage(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A JSON number as the text it was written as, as near as a double keeps it:
// 3.9 stays "3.9", so that it reaches the Single the way typed text does.
std::optional<std::string> NumberText(const nlohmann::json& value) {
  // Asked first because is_number_integer is true for unsigned numbers too, and a value above the
  // int64 range would come out negative.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    char digits[32];
    // Gives the shortest text that reads back as the same double, at most 24 characters. A whole
    // 20.0 becomes "20", so it also passes as an integer for a byte or word row.
    const auto shortest = std::to_chars(std::begin(digits), std::end(digits), value.get<double>());
    return std::string(digits, shortest.ptr);
  }
  return std::nullopt;
}

// Takes one value for `row` into `file`; false with the error set when it cannot.
bool Take(SettingsFile& file, std::size_t row, std::string_view text) {
  // Refused even when both values are equal; two entries naming one row, the first by key and the
  // second by label, are caught here too.
  if (file.changes[row]) {
    file.error = RowName(row) + " is given twice";
    return false;
  }
  ParsedSetting parsed = ParseSetting(row, text);
  if (!parsed.value) {
    file.error = parsed.error;
    return false;
  }
  file.changes[row] = parsed.value;
  return true;
}

bool ReadEntry(SettingsFile& file, const nlohmann::json& entry, std::size_t index) {
  // Counted from 1 for the reader, while the row field counts from 0.
  const std::string where = "settings entry " + std::to_string(index + 1);
  if (!entry.is_object()) {
    file.error = where + " is not an object";
    return false;
  }
  std::optional<std::size_t> row;
  // Every way the entry names its row must name the same one.
  const auto agree = [&](std::optional<std::size_t> named, const std::string& what) {
    if (!named) {
      file.error = where + ": unknown " + what;
      return false;
    }
    if (row && *row != *named) {
      file.error = where + ": its key, label and row name different settings";
      return false;
    }
    row = named;
    return true;
  };
  for (const auto& [name, value] : entry.items()) {
    if (name == "key" || name == "label") {
      if (!value.is_string()) {
        file.error = where + ": \"" + name + "\" is not a text";
        return false;
      }
      if (!agree(FindSettingsRow(value.get<std::string>()), name + " " + Quoted(value.get<std::string>())))
        return false;
    } else if (name == "row") {
      // The parser stores -1 as a signed number and 1.0 as a float, so both are refused here.
      if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= protocol::kSettingsRowCount) {
        file.error = where + ": \"row\" is not a row number from 0 to 11";
        return false;
      }
      if (!agree(static_cast<std::size_t>(value.get<std::uint64_t>()), "row")) return false;
    } else if (name != "value") {
      file.error = where + ": unknown field " + Quoted(name);
      return false;
    }
  }
  if (!row) {
    file.error = where + " names no setting (give \"key\" or \"label\")";
    return false;
  }
  if (!entry.contains("value")) {
    file.error = RowName(*row) + ": no \"value\"";
    return false;
  }
  const auto text = NumberText(entry["value"]);
  if (!text) {
    const nlohmann::json& value = entry["value"];
    file.error = value.is_string() ? RowName(*row) + ": the value " + Quoted(value.get<std::string>()) +
                                         " is a string; a number is expected (without quotes)"
                                   : RowName(*row) + ": the value " + value.dump() + " is not a number";
    return false;
  }
  return Take(file, *row, *text);
}

// The JSON library's message without its exception code and jargon:
// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax
// error while parsing value - invalid literal; last read: '3.9x'" becomes
// "line 3, column 5: invalid literal; last read: '3.9x'".
std::string PlainParseError(std::string message) {
  // The token it quotes may be a whole huge value.
  const std::string lastRead = "; last read: '";
  if (const auto quote = message.find(lastRead); quote != std::string::npos) {
    const auto start = quote + lastRead.size();
    std::string_view token(message);
    token = token.substr(start);
    // The closing quote comes off before shortening and is put back after, so a cut token is still
    // quoted.
    if (!token.empty() && token.back() == '\'') token.remove_suffix(1);
    message = message.substr(0, start) + ShortenedForMessage(token) + "'";
  }
  // The code goes first because the next pattern is anchored at the start. Messages without a
  // position keep the rest as it stands: a number overflow, out_of_range.406, becomes "number
  // overflow parsing '1e999'".
  const std::regex code(R"(^\[json\.exception\.[a-z_]+\.[0-9]+\] )");
  message = std::regex_replace(message, code, "");
  const std::regex located(R"(^parse error at (line [0-9]+, column [0-9]+): (?:syntax error while parsing [a-z ]+ - )?)");
  std::smatch match;
  if (std::regex_search(message, match, located)) {
    return match[1].str() + ": " + message.substr(static_cast<std::size_t>(match.length(0)));
  }
  return message;
}

}  // namespace

SettingsFile ReadSettingsFile(std::istream& in, const std::string& name) {
  SettingsFile file;
  nlohmann::json document;
  try {
    // Empty input also throws here. The handler takes the library's base exception because a
    // number too large for a double raises out_of_range, not parse_error.
    document = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    file.error = name + ": not a settings file: " + PlainParseError(error.what());
    return file;
  }
  if (!document.is_object() || !document.contains("settings") || !document["settings"].is_array()) {
    file.error = name + ": not a settings file: no \"settings\" list";
    return file;
  }
  for (const auto& [key, value] : document.items()) {
    // The raw field is accepted but never read, so editing its hex changes nothing.
    if (key != "settings" && key != "raw") {
      file.error = name + ": unknown field " + Quoted(key);
      return file;
    }
  }
  const auto& entries = document["settings"];
  // An empty list would pass the loop below without a fault and change nothing, so it is refused
  // here.
  if (entries.empty()) {
    file.error = name + ": the \"settings\" list is empty";
    return file;
  }
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (!ReadEntry(file, entries[index], index)) {
      file.error = name + ": " + file.error;
      return file;
    }
  }
  return file;
}

// No arguments at all give no changes and no error, unlike an empty settings list in a file.
SettingsFile ReadSettingAssignments(const std::vector<std::string>& assignments) {
  SettingsFile file;
  for (const std::string& assignment : assignments) {
    // The first equals sign splits, so warning_temperature=45=1 hands the text 45=1 to
    // ParseSetting as the value.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) {
      file.error = "\"" + ShortenedForMessage(assignment) + "\" is not KEY=VALUE";
      return file;
    }
    const std::string name = assignment.substr(0, equals);
    const auto row = FindSettingsRow(name);
    if (!row) {
      file.error = "unknown setting \"" + ShortenedForMessage(name) + "\"";
      return file;
    }
    if (!Take(file, *row, std::string_view(assignment).substr(equals + 1))) return file;
  }
  return file;
}

}  // namespace cli
