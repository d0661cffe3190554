#pragma once
// The battery over time: every poll the window makes, kept in compact arrays.
//
// The last 24 hours stay at full resolution: every block with its time, so
// that it can be saved again exactly as it came. Older polls are folded into
// one minimum and maximum per minute and series, kept for 30 days; older
// minutes drop off. A poll that brought no block is kept as a gap, so that
// nothing is ever drawn across it. Memory stays bounded however long the
// program runs (see kMaxBytes).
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

#include "protocol/status_block.h"

namespace model {

// Wall-clock time of a poll, to the millisecond (the resolution of the CSV).
using WallTime = std::chrono::sys_time<std::chrono::milliseconds>;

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

  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A poll that brought `block` at `time`. A time before the last one is taken
  // as the last one, so that the history stays in order.
  void Append(WallTime time, const protocol::TStatusBlock& block);
  // A poll that brought no block: a gap until the next block. Gaps in a row
  // are kept as one.
  void AppendGap(WallTime time);
  void Clear();

  bool Empty() const;
  // The first and last time held (minutes included); equal when empty.
  WallTime Oldest() const;
  WallTime Newest() const;
  // The oldest time still held at full resolution (Newest() when none is).
  WallTime OldestFullResolution() const;

  // Counts of what is held: polls at full resolution (gaps included), minutes.
  std::size_t FullSamples() const { return fullCount_; }
  std::size_t Minutes() const { return minutes_.size() + (forming_ ? 1 : 0); }
  // Bytes held by the arrays.
  std::size_t MemoryBytes() const;

  // Min and max per column over [from, to), split into `columns` equal slices.
  // `out` is reused, so that a repaint allocates nothing once it has run.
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
    std::int32_t index = 0;  // minutes since the epoch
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

  void Push(WallTime time, const protocol::TStatusBlock* block);
  void DropOld();
  void FoldOldest();
  void PushMinute(const Minute& minute);
  Position FirstAtOrAfter(WallTime time) const;
  std::int64_t TimeAt(Position at) const;
  // Whether the entry just before `at` is a block (a folded one if `at` is the first).
  bool SampleBefore(Position at) const;

  std::deque<std::unique_ptr<Chunk>> chunks_;
  std::size_t frontIndex_ = 0;  // first live entry of chunks_.front()
  std::size_t fullCount_ = 0;
  bool lastWasGap_ = false;
  bool any_ = false;
  WallTime newest_{};

  std::deque<Minute> minutes_;
  std::optional<Minute> forming_;  // the minute that full-resolution entries are folded into
  bool foldedLastWasSample_ = false;
};

}  // namespace model
