/*
 * Turns a time typed by the user into a UTC instant. ParseLogTime tries the word now, then
 * Relative, then Iso, and fills the error text only when all three refuse. Iso walks the text with
 * Digits and Take, which move a shared position forward only on success. A time without a zone
 * goes through the given LocalToUtc; ProcessLocalToUtc is the one that follows the process's own
 * time zone.
 */
#include "cli/log/log_time.h"

#include <cctype>
#include <charconv>
#include <ctime>

namespace cli {
namespace {

using std::chrono::milliseconds;

// Reads exactly `digits` digits at `at`, moving on past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t digits) {
  // The length test keeps text[i] in range below. On refusal `at` stays put, so 2026-7-01 fails at
  // its month.
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  at += digits;
  return value;
}

bool Take(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

// -30m, -1h, -24h, -7d, -90s.
std::optional<model::WallTime> Relative(std::string_view text, model::WallTime now) {
  // The shortest form is a sign, one digit and a unit.
  if (text.size() < 3 || text.front() != '-') return std::nullopt;
  long long count = 0;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size() - 1;
  const auto [end, fault] = std::from_chars(first, last, count);
  // The number must end right at the unit letter, which refuses -1.5h, and count < 0 catches a
  // second minus sign, as in --5m. The cap bounds the subtraction: a million days is 8.64e13
  // milliseconds.
  if (fault != std::errc{} || end != last || count < 0 || count > 1'000'000) return std::nullopt;
  switch (text.back()) {
    case 's': return now - std::chrono::seconds{count};
    case 'm': return now - std::chrono::minutes{count};
    case 'h': return now - std::chrono::hours{count};
    case 'd': return now - std::chrono::days{count};
    default: return std::nullopt;
  }
}

std::optional<model::WallTime> Iso(std::string_view text, const LocalToUtc& localToUtc) {
  std::size_t at = 0;
  const auto year = Digits(text, at, 4);
  if (!year || !Take(text, at, '-')) return std::nullopt;
  const auto month = Digits(text, at, 2);
  if (!month || !Take(text, at, '-')) return std::nullopt;
  const auto day = Digits(text, at, 2);
  if (!day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Digits lets 2026-02-30 through; the calendar check refuses it.
  if (!date.ok()) return std::nullopt;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  // A date alone means midnight, as the four fields stay zero.
  if (Take(text, at, 'T') || Take(text, at, ' ')) {
    const auto h = Digits(text, at, 2);
    if (!h || !Take(text, at, ':')) return std::nullopt;
    const auto m = Digits(text, at, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (Take(text, at, ':')) {
      const auto s = Digits(text, at, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (Take(text, at, '.')) {
        // Up to three digits count; more are read and dropped.
        int scale = 100;
        std::size_t read = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
          // The scale runs 100, 10, 1, then 0, so .25 gives 250 and .1234 gives 123.
          millisecond += (text[at] - '0') * scale;
          scale /= 10;
          ++at;
          ++read;
        }
        if (read == 0) return std::nullopt;
      }
    }
    // Second 60 is let in for a leap second; the sum below carries it into the next minute.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  }
  const model::WallTime face = std::chrono::sys_days{date} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                               std::chrono::seconds{second} + milliseconds{millisecond};
  if (at == text.size()) return localToUtc(face);
  if (Take(text, at, 'Z') || Take(text, at, 'z')) return at == text.size() ? std::optional(face) : std::nullopt;
  // The end of the text was ruled out above, so text[at] is in range.
  const bool east = text[at] == '+';
  if (!east && text[at] != '-') return std::nullopt;
  ++at;
  const auto offsetHours = Digits(text, at, 2);
  if (!offsetHours) return std::nullopt;
  // The colon is optional, so the result is ignored: +0100 and +01:00 read alike.
  Take(text, at, ':');
  const auto offsetMinutes = Digits(text, at, 2);
  if (!offsetMinutes || at != text.size() || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
  const auto offset = std::chrono::hours{*offsetHours} + std::chrono::minutes{*offsetMinutes};
  // Clocks east of Greenwich run ahead of UTC: 14:05+01:00 is 13:05 UTC.
  return east ? face - offset : face + offset;
}

}  // namespace

std::optional<model::WallTime> ProcessLocalToUtc(model::WallTime face) {
  // Rounding down rather than toward zero keeps the time of day non-negative for dates before
  // 1970.
  const auto day = std::chrono::floor<std::chrono::days>(face);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(face - day)};
  std::tm fields{};
  // A tm counts years from 1900 and months from zero: December 2026 is 126 and 11.
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(time.hours().count());
  fields.tm_min = static_cast<int>(time.minutes().count());
  fields.tm_sec = static_cast<int>(time.seconds().count());
  fields.tm_isdst = -1;  // the zone's own rule for that date
  const std::time_t utc = std::mktime(&fields);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  // A tm holds whole seconds only, so the milliseconds are set aside here and added back after the
  // conversion.
  const auto subsecond = face - std::chrono::floor<std::chrono::seconds>(face);
  return std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::from_time_t(utc)) + subsecond;
}

std::optional<model::WallTime> ParseLogTime(std::string_view text, model::WallTime now, const LocalToUtc& localToUtc,
                                            std::string& error) {
  if (text == "now") return now;
  // The order of these two does not matter: Relative needs a leading minus sign, Iso a leading
  // digit.
  if (auto relative = Relative(text, now)) return relative;
  if (auto absolute = Iso(text, localToUtc)) return absolute;
  error = "\"" + std::string(text) +
          "\" is not a time: give -30m, -1h, -24h, -7d (before now) or an ISO date and time, local "
          "(2026-12-16T14:05) or UTC (2026-12-16T13:05:00Z)";
  return std::nullopt;
}

}  // namespace cli
