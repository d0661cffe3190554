#pragma once
// The battery over time: every poll the window makes, kept in compact arrays.
//
// The last 24 hours stay at full resolution: every block with its time, so
// that it can be saved again exactly as it came. Older polls are folded into
// one minimum and maximum per minute and series, kept for 30 days; older
// minutes drop off. A poll that brought no block is kept as a gap, so that
// nothing is ever drawn across it; a run of them is kept as its first and
// its last poll, and every column between reads as a gap. Memory stays
// bounded however long the program runs (see kMaxBytes).
//
// Time: the history keeps its own timeline on the boot clock, which never
// steps and counts across a suspend. Samples are placed, ordered, folded and
// aged on it, so a wall clock stepped back or forward (NTP at boot, a manual
// change) neither stacks new polls on one time, nor reorders them, nor folds
// or drops them early: 24 hours and 30 days are 24 hours and 30 days of the
// boot clock. Every time the history shows is a wall time: the timeline plus
// one offset, the wall clock less the boot clock as read at the newest poll.
// When the wall clock was stepped (the offset moves by kClockStepThreshold or
// more) the offset is taken anew, so every earlier sample is re-labelled by
// the step: the times stay in order and show the wall clock as it reads now,
// and the newest sample's time is the wall clock read at its poll.
//
// A hole is a gap: after a suspend (the boot clock moved on while the steady
// clock stood) or more than kHoleAfter without a poll, nothing is joined
// across to the sample before.
//
// A time when nothing polled at all is an absence, told apart from a gap
// without replies: the program was not running (between two sessions of the
// bench log), or it polled another adapter, or its polls paused for a
// settings read or write. An absence is a span of its own kind; nothing is
// joined across it either.
//
// The past read back from the bench log is built in a history of its own
// (minutes first, then polls) and put before the polls of this run in one
// step (TakeOlder), so polls recorded meanwhile are neither lost nor moved.
//
// A query over any span returns the minimum and maximum of every series per
// column of a given count: the work is bounded by the samples in the span and
// the result by the column count, and no single-sample extreme is lost.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/history/poll_time.h"
#include "protocol/status_block.h"

namespace model {

// What the chart draws, one value per sample.
enum class Series : std::size_t { Cell1, Cell2, Cell3, Cell4, Spread, Battery, Temperature };
inline constexpr std::size_t kSeriesCount = 7;
// Cell voltages, spread (highest minus lowest cell) and battery voltage in
// volts, temperature in degrees Celsius.
float SeriesValue(const protocol::TStatusBlock& block, Series series);

// Marks of a sample: which cells a balancing channel is connected to, and the
// controller's warning and fault flags.
namespace mark {
inline constexpr std::uint8_t kBalancingCell1 = 0x01;  // cell k: kBalancingCell1 << (k - 1)
inline constexpr std::uint8_t kWarning = 0x10;
inline constexpr std::uint8_t kFault = 0x20;
}  // namespace mark
std::uint8_t SampleMarks(const protocol::TStatusBlock& block);

// What kind of hole a time is: polled without a reply (a gap), or not polled
// at all because the program was not running, or ran on another adapter, or
// its polls paused while the window read or wrote the settings.
enum class Hole : std::uint8_t {
  None = 0,
  NoReply = 1,
  NotRunning = 2,
  OtherAdapter = 3,
  SettingsRead = 4,
  SettingsWrite = 5
};

// A minute as the bench log keeps it: polls and replies, whether its first
// reply directly follows a reply, and the extremes in mV (cells 1 to 4,
// spread, battery) and degrees C, for a minute with at least one reply.
struct FoldedMinute {
  std::int64_t polls = 0;
  std::int64_t replies = 0;
  bool joined = false;
  std::array<std::int16_t, 6> lowMv{};
  std::array<std::int16_t, 6> highMv{};
  std::int8_t temperatureLow = 0;
  std::int8_t temperatureHigh = 0;
  std::uint8_t marks = 0;
};

// One column per slice of a span: the least and greatest value of each series
// among the samples that fall into it (NaN where none does), the marks of
// those samples together, and how the column meets what lies before it.
struct ColumnView {
  std::size_t columns = 0;
  std::array<std::vector<float>, kSeriesCount> low;
  std::array<std::vector<float>, kSeriesCount> high;
  std::vector<std::uint8_t> marks;
  // 1 where a poll without a block fell into the column.
  std::vector<std::uint8_t> gap;
  // 1 where the column's first sample directly follows another sample, so a
  // line joins it to the column with the previous samples; 0 after a gap.
  std::vector<std::uint8_t> joined;
  // 1 where at least one sample fell into the column.
  std::vector<std::uint8_t> filled;
  // The absence (a Hole other than NoReply) that covers the column, wholly
  // or in part; Hole::None where none does.
  std::vector<Hole> absent;
};

class History {
 public:
  static constexpr std::chrono::hours kFullResolutionSpan{24};
  static constexpr std::chrono::days kMinuteSpan{30};
  // Polls come every 800 ms; a timer may run a little fast. Beyond this many
  // full-resolution samples the oldest are folded into minutes early.
  static constexpr std::size_t kMaxFullSamples = 112'000;
  static constexpr std::size_t kMaxMinutes = 30 * 24 * 60 + 1;
  // What the history may hold at most, its arrays included.
  static constexpr std::size_t kMaxBytes = 8'000'000;
  // Absences kept at most (a restart every ten minutes for 30 days); beyond
  // them the oldest drop off and their time shows as nothing held.
  static constexpr std::size_t kMaxAbsences = 4'400;
  // Longer than this between two polls on the boot clock is a hole.
  static constexpr std::chrono::minutes kHoleAfter{1};

  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A poll that brought `block`, read at `time`.
  void Append(const PollTime& time, const protocol::TStatusBlock& block);
  // A poll that brought no block: a gap until the next block. Gaps in a row
  // are kept as two entries, the first and the last poll of the run, so that
  // the columns of the whole run read as a gap at the cost of two entries.
  void AppendGap(const PollTime& time);
  // The same with times on one clock that never steps (PollTime::OnOneClock).
  // A time before the last one is taken as the last one: the history stays
  // in order.
  void Append(WallTime time, const protocol::TStatusBlock& block) { Append(PollTime::OnOneClock(time), block); }
  void AppendGap(WallTime time) { AppendGap(PollTime::OnOneClock(time)); }
  // No poll from `from` to `to`, for the reason `kind` (any but None and
  // NoReply): nothing joins across, and the columns between read as it.
  void AppendAbsence(const PollTime& from, const PollTime& to, Hole kind);
  // A minute read back from the bench log, starting at `start`. Only before
  // any poll at full resolution (false, and nothing kept, after one) and in
  // order: a minute before the newest one held is taken as the newest.
  bool AppendMinute(const PollTime& start, const FoldedMinute& minute);
  // Puts everything `older` holds before what this history holds, in one
  // step that costs little however much `older` holds: its times are taken
  // to this history's wall offset, and what ends after this history's first
  // sample is moved back before it. `older` is left empty. Refused (false)
  // while this history holds minutes of its own: its polls then reach back
  // beyond the full-resolution span, older than anything `older` may add.
  bool TakeOlder(History& older);
  // Forgets every sample; the timeline goes on.
  void Clear();

  bool Empty() const;
  // The first and last time held (minutes included); equal when empty.
  WallTime Oldest() const;
  WallTime Newest() const;
  // The oldest time still held at full resolution (Newest() when none is).
  WallTime OldestFullResolution() const;
  // Where a sample shown at `time` goes when it is folded: its minute's start.
  WallTime FoldedTo(WallTime time) const;
  // Shown times less timeline times; it moves when the wall clock is stepped,
  // and every time shown moves with it.
  std::chrono::milliseconds WallOffset() const { return std::chrono::milliseconds{offsetMs_}; }

  // Counts of what is held: polls at full resolution (gaps included), minutes.
  std::size_t FullSamples() const { return fullCount_; }
  std::size_t Minutes() const { return minutes_.size() + (forming_ ? 1 : 0); }
  // Bytes held by the arrays.
  std::size_t MemoryBytes() const;

  // Min and max per column over [from, to), split into `columns` equal slices.
  // `out` is reused, so that a repaint allocates nothing once it has run.
  // A warning or fault reads as one period from its first poll to its last:
  // the columns without samples between two polls that both carry it, with
  // nothing between them, carry it too (polls lie columns apart when zoomed
  // in). The blocks just before and after the span count as neighbours.
  void Decimate(WallTime from, WallTime to, std::size_t columns, ColumnView& out) const;

  // Every full-resolution block with its time in [from, to], oldest first;
  // gaps and minutes are not samples.
  void ForEachSample(WallTime from, WallTime to,
                     const std::function<void(WallTime, const protocol::TStatusBlock&)>& visit) const;

 private:
  struct Chunk;
  // One minute of folded polls: the voltages (cells, spread, battery) in mV.
  struct Minute {
    static constexpr std::size_t kVoltages = 6;
    static constexpr std::uint8_t kAnySample = 0x01;
    static constexpr std::uint8_t kGapInside = 0x02;
    static constexpr std::uint8_t kJoined = 0x04;  // its first sample follows a sample
    std::int32_t index = 0;  // minutes of the timeline
    std::array<std::int16_t, kVoltages> low{};
    std::array<std::int16_t, kVoltages> high{};
    std::int8_t temperatureLow = 0;
    std::int8_t temperatureHigh = 0;
    std::uint8_t marks = 0;
    std::uint8_t flags = 0;
  };
  struct Position {
    std::size_t chunk;
    std::size_t index;
  };
  struct Absence {
    std::int64_t fromMs;  // on the timeline
    std::int64_t toMs;
    Hole kind;
  };

  void Push(const PollTime& time, const protocol::TStatusBlock* block);
  // A poll without a block at `ms`: it begins a run of gaps, or becomes the
  // run's last poll; `hole` ends the run before it.
  void PushGapPoll(std::int64_t ms, bool hole);
  // Where `time` goes on the timeline, the wall offset taken anew after a
  // step; `hole` says whether nothing joins it to what came before.
  std::int64_t Place(const PollTime& time, bool& hole);
  // A block, or none: a break, or a poll without a block of kind `gapPoll`
  // (the first or the last of its run).
  void PushEntry(std::int64_t ms, const protocol::TStatusBlock* block,
                 std::optional<std::uint8_t> gapPoll = std::nullopt);
  // Timeline and shown times.
  std::int64_t OnTimeline(WallTime time) const { return time.time_since_epoch().count() - offsetMs_; }
  WallTime Shown(std::int64_t ms) const { return WallTime{std::chrono::milliseconds{ms + offsetMs_}}; }
  void DropOld();
  void FoldOldest();
  void PushMinute(const Minute& minute);
  Position FirstAtOrAfter(WallTime time) const;
  std::int64_t TimeAt(Position at) const;
  // Where the run without a block that ends at `end` began: the entry
  // before it, or past the minutes when that is folded.
  std::int64_t RunStart(Position end) const;
  // Whether the entry just before `at` is a block (a folded one if `at` is the first).
  bool SampleBefore(Position at) const;
  // Decimate's columns, and then its periods carried across empty columns.
  void DecimateColumns(WallTime from, WallTime to, std::size_t columns, ColumnView& out) const;
  void JoinShades(WallTime from, WallTime to, ColumnView& out) const;
  // The warning and fault marks of the full-resolution block just before
  // `at` (none for a poll without one, or when that lies among the minutes).
  std::uint8_t ShadesBefore(Position at) const;

  std::deque<std::unique_ptr<Chunk>> chunks_;
  std::size_t frontIndex_ = 0;  // first live entry of chunks_.front()
  std::size_t fullCount_ = 0;
  bool lastWasGap_ = false;
  // The newest entry is a run of polls without a block (its first or its
  // last), which the next such poll extends.
  bool gapRunOpen_ = false;
  bool any_ = false;
  std::int64_t newestMs_ = 0;  // on the timeline
  std::int64_t offsetMs_ = 0;  // shown less timeline
  PollTime lastPoll_{};

  std::deque<Minute> minutes_;
  std::optional<Minute> forming_;  // the minute that full-resolution entries are folded into
  bool foldedLastWasSample_ = false;
  std::deque<Absence> absences_;  // oldest first
};

}  // namespace model
