#pragma once
// The times --from and --to take: relative to now (-30m, -1h, -24h, -7d,
// -90s), or ISO 8601 dates and times, in local time unless they end in Z or
// an offset (2026-12-16, 2026-12-16T14:05, 2026-12-16 14:05:30,
// 2026-12-16T13:05:30.250Z, 2026-12-16T14:05+01:00).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/history/history.h"

namespace cli {

// A local date and time read on the clock face (its fields as if UTC) to
// UTC; nothing where the zone has no such moment. Tests give a fixed offset.
using LocalToUtc = std::function<std::optional<model::WallTime>(model::WallTime face)>;
// The zone the process runs in (TZ, the system's setting).
std::optional<model::WallTime> ProcessLocalToUtc(model::WallTime face);

// The time `text` names, or nothing with the reason in `error` (one line).
std::optional<model::WallTime> ParseLogTime(std::string_view text, model::WallTime now, const LocalToUtc& localToUtc,
                                            std::string& error);

}  // namespace cli
