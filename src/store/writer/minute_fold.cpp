/*
 * Reduces a stream of polls to one row per minute with each series' low and high. Add returns the
 * finished row when a poll falls in another minute, Close hands over the last one; the forming row
 * and whether the last poll was answered carry over between calls.
 */
#include "store/writer/minute_fold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace store {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::array<model::Series, 7> kFolded = {model::Series::Cell1,  model::Series::Cell2,
                                                  model::Series::Cell3,  model::Series::Cell4,
                                                  model::Series::Spread, model::Series::Battery,
                                                  model::Series::Temperature};

// The second modulo rounds times before the epoch down as well: -1 gives -60000, not 0.
std::int64_t MinuteStart(std::int64_t ms) { return ms - (((ms % kMinuteMs) + kMinuteMs) % kMinuteMs); }

// Voltages in mV rounded as History rounds them; the temperature as it is.
std::int64_t FoldedValue(float value, model::Series series) {
  if (series == model::Series::Temperature) return static_cast<std::int64_t>(value);
  return static_cast<std::int64_t>(std::clamp(std::round(static_cast<double>(value) * 1000.0), -32767.0, 32767.0));
}

}  // namespace

std::optional<MinuteRow> MinuteFold::Add(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) {
  const std::int64_t ms = stamp.utc.time_since_epoch().count();
  std::optional<MinuteRow> closed;
  // An earlier minute closes the row too, so a clock stepped back can yield two rows with the same
  // startMs.
  if (forming_ && forming_->startMs != MinuteStart(ms)) closed = std::exchange(forming_, std::nullopt);
  if (!forming_) {
    MinuteRow fresh;
    fresh.seq = static_cast<std::int64_t>(stamp.seq);
    fresh.startMs = MinuteStart(ms);
    fresh.steadyMs = stamp.steady.count();
    // Reversed extremes let the first value set both; a series without values keeps low above
    // high.
    fresh.low.fill(std::numeric_limits<std::int64_t>::max());
    fresh.high.fill(std::numeric_limits<std::int64_t>::min());
    forming_ = fresh;
  }
  MinuteRow& m = *forming_;
  ++m.polls;
  if (!block) {
    lastWasReply_ = false;
    return closed;
  }
  // Set only when the poll just before this minute's first reply was answered; a missed one in
  // between clears it.
  if (m.replies++ == 0) m.joined = lastWasReply_;
  for (std::size_t v = 0; v < kFolded.size(); ++v) {
    const float value = model::SeriesValue(*block, kFolded[v]);
    // Comes before FoldedValue because converting NaN to an integer is undefined.
    if (std::isnan(value)) continue;
    const std::int64_t folded = FoldedValue(value, kFolded[v]);
    m.low[v] = std::min(m.low[v], folded);
    m.high[v] = std::max(m.high[v], folded);
  }
  m.marks |= model::SampleMarks(*block);
  lastWasReply_ = true;
  return closed;
}

std::optional<MinuteRow> MinuteFold::Close() {
  lastWasReply_ = false;
  return std::exchange(forming_, std::nullopt);
}

}  // namespace store
