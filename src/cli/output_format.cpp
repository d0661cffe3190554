/*
 * Turns single values into text or JSON: floats, times, CSV fields and bytes, besides the aligned
 * rows. The functions share no state; CsvValue leaves the quoting of strings to CsvField, and
 * WriteRows measures its labels with DisplayWidth.
 */
#include "cli/output_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <chrono>

namespace cli {

nlohmann::json SingleValue(float value) {
  if (!std::isfinite(value)) return nullptr;
  char digits[32];
  // Without a precision, to_chars writes the fewest digits that restore the float. Read back as a
  // double they give the double nearest to that short decimal, so 0.1f is dumped as 0.1; a plain
  // cast would show 0.10000000149011612. Neither call looks at the locale.
  const auto shortest = std::to_chars(std::begin(digits), std::end(digits), value);
  double asDouble = 0;
  std::from_chars(std::begin(digits), shortest.ptr, asDouble);
  return asDouble;
}

std::string IsoTime(std::chrono::system_clock::time_point time) {
  // The calendar of <chrono>, the same on every system (Windows has no gmtime_r).
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  // Rounding down, here and for the day, keeps the time of day from going negative before 1970.
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::milliseconds>(time - day)};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

namespace {

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace

void WriteRows(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, DisplayWidth(row.first));
  for (const auto& [label, value] : rows) {
    // With labels 3 and 7 columns wide the shorter one gets 4 + 2 = 6 blanks. `widest` is the
    // maximum over the same rows, so the unsigned subtraction cannot wrap.
    out << label << std::string(widest - DisplayWidth(label) + 2, ' ') << value << '\n';
  }
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside is doubled, so a"b leaves as "a""b".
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

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    // Two digits and the terminating zero.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(b));
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

}  // namespace cli
