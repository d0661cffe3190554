/*
 * Splits a time point into a calendar date and a time of day, then prints both in one fixed
 * pattern.
 */
#include "model/text/iso_time.h"

#include <cstdio>

namespace model {

std::string IsoTime(std::chrono::system_clock::time_point time) {
  // The calendar of <chrono>, the same on every system (Windows has no gmtime_r).
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  // The day is floored, not truncated, so this remainder is never negative: one millisecond before
  // the 1970 epoch gives 1969-12-31 and 23:59:59.999.
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::milliseconds>(time - day)};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

}  // namespace model
