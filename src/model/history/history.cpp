#include "model/history/history.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "protocol/byte_fields.h"

namespace model {
namespace {

using protocol::TStatusBlock;

constexpr std::int64_t kMinuteMs = 60'000;

// What a full-resolution entry is: a block, or none (a poll without one, or
// a break where nothing joins across). The last poll of a run without a
// block follows the entry that begins the run; the columns between them
// are a gap.
constexpr std::uint8_t kBlockEntry = 0;
constexpr std::uint8_t kGapEntry = 1;
constexpr std::uint8_t kGapRunEnd = 2;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// The marks shaded over the whole height of a column.
constexpr std::uint8_t kShades = mark::kWarning | mark::kFault;

// The voltages a minute keeps, in the order of Minute::low and high.
constexpr std::array<Series, 6> kMinuteVoltages = {Series::Cell1, Series::Cell2, Series::Cell3,
                                                   Series::Cell4, Series::Spread, Series::Battery};


std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
  return value / by - ((value % by != 0) && ((value < 0) != (by < 0)) ? 1 : 0);
}

std::int16_t Millivolts(float volts) {
  const double mv = std::round(static_cast<double>(volts) * 1000.0);
  return static_cast<std::int16_t>(std::clamp(mv, -32767.0, 32767.0));
}

// The least and greatest value of one column, NaNs left out.
struct Extremes {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
  void Take(float value) {
    low = value < low ? value : low;
    high = value > high ? value : high;
  }
  void Merge(const Extremes& other) {
    low = other.low < low ? other.low : low;
    high = other.high > high ? other.high : high;
  }
};

}  // namespace

float SeriesValue(const TStatusBlock& block, Series series) {
  switch (series) {
    case Series::Cell1: return block.Cell1Voltage();
    case Series::Cell2: return block.Cell2Voltage();
    case Series::Cell3: return block.Cell3Voltage();
    case Series::Cell4: return block.Cell4Voltage();
    case Series::Spread: return block.HighestCellVoltage() - block.LowestCellVoltage();
    case Series::Battery: return block.BatteryVoltage();
    case Series::Temperature: return static_cast<float>(block.Temperature());
  }
  return kNone;
}

std::uint8_t SampleMarks(const TStatusBlock& block) {
  std::uint8_t marks = 0;
  for (const std::uint8_t cell : {block.Balancer1Cell(), block.Balancer2Cell()}) {
    if (cell >= 1 && cell <= 4) marks |= static_cast<std::uint8_t>(mark::kBalancingCell1 << (cell - 1));
  }
  if (block.StateFlags() & TStatusBlock::kWarningBit) marks |= mark::kWarning;
  if (block.StateFlags() & TStatusBlock::kFaultBit) marks |= mark::kFault;
  return marks;
}

// Full-resolution polls, one array per field, so that a query runs over
// contiguous values. Every field of the block that has a meaning is kept, so
// the block can be written out again as it came.
struct History::Chunk {
  static constexpr std::size_t kCapacity = 1024;
  enum Float : std::size_t { kCell1, kCell2, kCell3, kCell4, kBattery, kHighest, kLowest, kFloats };
  enum Word : std::size_t { kCell1Raw, kCell2Raw, kCell3Raw, kCell4Raw, kTemperatureRaw, kDuration, kWords };
  enum Byte : std::size_t { kTemperature, kHighestCell, kLowestCell, kBalancer1, kBalancer2, kFlags, kBytes };

  std::int64_t baseMs = 0;
  std::size_t size = 0;
  std::array<std::uint32_t, kCapacity> offsetMs{};
  std::array<std::uint8_t, kCapacity> isGap{};  // kBlockEntry, kGapEntry or kGapRunEnd
  std::array<std::uint8_t, kCapacity> marks{};  // kept ready for queries
  std::array<std::array<float, kCapacity>, kFloats> floats{};
  std::array<std::array<std::uint16_t, kCapacity>, kWords> words{};
  std::array<std::array<std::uint8_t, kCapacity>, kBytes> bytes{};

  // Every run of kGroup entries keeps the extremes of its blocks, their marks
  // together and whether a gap lies among them, so that a query over many
  // entries takes most of them a group at a time.
  static constexpr std::size_t kGroup = 16;
  struct Group {
    std::array<Extremes, kSeriesCount> extremes;
    std::uint8_t marks = 0;
    std::uint8_t anyGap = 0;
  };
  std::array<Group, kCapacity / kGroup> groups{};

  std::int64_t Time(std::size_t i) const { return baseMs + offsetMs[i]; }

  // Entry i has just been filled: its group takes it in.
  void Summarize(std::size_t i) {
    Group& group = groups[i / kGroup];
    if (i % kGroup == 0) group = Group{};
    if (isGap[i]) {
      group.anyGap = 1;
      return;
    }
    group.marks |= marks[i];
    Take(i, group.extremes);
  }

  void Put(std::size_t i, const TStatusBlock& b) {
    floats[kCell1][i] = b.Cell1Voltage();
    floats[kCell2][i] = b.Cell2Voltage();
    floats[kCell3][i] = b.Cell3Voltage();
    floats[kCell4][i] = b.Cell4Voltage();
    floats[kBattery][i] = b.BatteryVoltage();
    floats[kHighest][i] = b.HighestCellVoltage();
    floats[kLowest][i] = b.LowestCellVoltage();
    words[kCell1Raw][i] = b.Cell1Raw();
    words[kCell2Raw][i] = b.Cell2Raw();
    words[kCell3Raw][i] = b.Cell3Raw();
    words[kCell4Raw][i] = b.Cell4Raw();
    words[kTemperatureRaw][i] = b.TemperatureRaw();
    words[kDuration][i] = b.BalancingDuration();
    bytes[kTemperature][i] = b.bytes[TStatusBlock::kTemperature];
    bytes[kHighestCell][i] = b.HighestCell();
    bytes[kLowestCell][i] = b.LowestCell();
    bytes[kBalancer1][i] = b.Balancer1Cell();
    bytes[kBalancer2][i] = b.Balancer2Cell();
    bytes[kFlags][i] = b.StateFlags();
    marks[i] = SampleMarks(b);
  }

  TStatusBlock Block(std::size_t i) const {
    TStatusBlock b;
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, floats[kCell1][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, floats[kCell2][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, floats[kCell3][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, floats[kCell4][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, floats[kBattery][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, floats[kHighest][i]);
    protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, floats[kLowest][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kCell1Raw, words[kCell1Raw][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kCell2Raw, words[kCell2Raw][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kCell3Raw, words[kCell3Raw][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kCell4Raw, words[kCell4Raw][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kTemperatureRaw, words[kTemperatureRaw][i]);
    protocol::WriteU16(b.bytes, TStatusBlock::kBalancingDuration, words[kDuration][i]);
    b.bytes[TStatusBlock::kTemperature] = bytes[kTemperature][i];
    b.bytes[TStatusBlock::kHighestCell] = bytes[kHighestCell][i];
    b.bytes[TStatusBlock::kLowestCell] = bytes[kLowestCell][i];
    b.bytes[TStatusBlock::kBalancer1Cell] = bytes[kBalancer1][i];
    b.bytes[TStatusBlock::kBalancer2Cell] = bytes[kBalancer2][i];
    b.bytes[TStatusBlock::kStateFlags] = bytes[kFlags][i];
    return b;
  }


  // Every series of the blocks [first, last) into `into`; their marks together.
  std::uint8_t TakeRun(std::size_t first, std::size_t last, std::array<Extremes, kSeriesCount>& into) const {
    std::array<Extremes, kSeriesCount> e = into;
    std::uint8_t together = 0;
    for (std::size_t i = first; i < last; ++i) {
      Take(i, e);
      together |= marks[i];
    }
    into = e;
    return together;
  }

  // Every series of block i into `into`, one extreme each.
  void Take(std::size_t i, std::array<Extremes, kSeriesCount>& into) const {
    into[static_cast<std::size_t>(Series::Cell1)].Take(floats[kCell1][i]);
    into[static_cast<std::size_t>(Series::Cell2)].Take(floats[kCell2][i]);
    into[static_cast<std::size_t>(Series::Cell3)].Take(floats[kCell3][i]);
    into[static_cast<std::size_t>(Series::Cell4)].Take(floats[kCell4][i]);
    into[static_cast<std::size_t>(Series::Spread)].Take(floats[kHighest][i] - floats[kLowest][i]);
    into[static_cast<std::size_t>(Series::Battery)].Take(floats[kBattery][i]);
    into[static_cast<std::size_t>(Series::Temperature)].Take(
        static_cast<float>(static_cast<std::int8_t>(bytes[kTemperature][i])));
  }

  float Value(std::size_t i, Series series) const {
    switch (series) {
      case Series::Cell1: return floats[kCell1][i];
      case Series::Cell2: return floats[kCell2][i];
      case Series::Cell3: return floats[kCell3][i];
      case Series::Cell4: return floats[kCell4][i];
      case Series::Spread: return floats[kHighest][i] - floats[kLowest][i];
      case Series::Battery: return floats[kBattery][i];
      case Series::Temperature: return static_cast<float>(static_cast<std::int8_t>(bytes[kTemperature][i]));
    }
    return kNone;
  }
};

History::History() = default;
History::~History() = default;

void History::Append(const PollTime& time, const TStatusBlock& block) { Push(time, &block); }

void History::AppendGap(const PollTime& time) { Push(time, nullptr); }

std::int64_t History::Place(const PollTime& time, bool& hole) {
  std::int64_t ms = time.boot.count();
  const std::int64_t offset = time.utc.time_since_epoch().count() - ms;
  hole = false;
  if (!any_) {
    offsetMs_ = offset;
  } else {
    // A stepped wall clock re-labels everything held; small drift does not.
    const std::int64_t moved = offset - offsetMs_;
    const std::int64_t threshold = std::chrono::milliseconds{kClockStepThreshold}.count();
    if (moved >= threshold || moved <= -threshold) offsetMs_ = offset;
    ms = std::max(ms, newestMs_);
    hole = ms - newestMs_ > std::chrono::milliseconds{kHoleAfter}.count() ||
           CompareClocks(lastPoll_, time).suspended.has_value();
  }
  lastPoll_ = time;
  newestMs_ = ms;
  any_ = true;
  return ms;
}

void History::Push(const PollTime& time, const TStatusBlock* block) {
  bool hole = false;
  const std::int64_t ms = Place(time, hole);
  if (block == nullptr) {
    PushGapPoll(ms, hole);
    return;
  }
  // Nothing joins a block across a hole to the one before it.
  if (hole && !lastWasGap_) PushEntry(ms, nullptr);
  PushEntry(ms, block);
}

void History::PushGapPoll(std::int64_t ms, bool hole) {
  // A run is not drawn across a hole: the time after it had no poll.
  if (hole || fullCount_ == 0) gapRunOpen_ = false;
  if (gapRunOpen_) {
    Chunk& chunk = *chunks_.back();
    const std::size_t last = chunk.size - 1;
    if (chunk.isGap[last] == kGapRunEnd && ms - chunk.baseMs <= std::numeric_limits<std::uint32_t>::max()) {
      // The run's last poll moves on.
      chunk.offsetMs[last] = static_cast<std::uint32_t>(ms - chunk.baseMs);
      DropOld();
      return;
    }
    if (chunk.isGap[last] == kGapEntry) {
      PushEntry(ms, nullptr, kGapRunEnd);
      gapRunOpen_ = true;
      return;
    }
  }
  // The first poll of a run: an entry of its own, even right after a break.
  PushEntry(ms, nullptr, kGapEntry);
  gapRunOpen_ = true;
}

void History::AppendAbsence(const PollTime& from, const PollTime& to, Hole kind) {
  bool hole = false;
  const std::int64_t fromMs = Place(from, hole);
  const std::int64_t toMs = std::max(fromMs, to.utc.time_since_epoch().count() - offsetMs_);
  if (!absences_.empty() && absences_.back().kind == kind && absences_.back().toMs >= fromMs) {
    absences_.back().toMs = std::max(absences_.back().toMs, toMs);
  } else {
    absences_.push_back({fromMs, toMs, kind});
  }
  // Among minutes read back, the next one is not joined on; after them, a
  // gap entry keeps the next poll apart.
  if (fullCount_ == 0 && chunks_.empty()) {
    foldedLastWasSample_ = false;
    return;
  }
  PushEntry(fromMs, nullptr);
}

bool History::AppendMinute(const PollTime& start, const FoldedMinute& minute) {
  if (fullCount_ > 0 || !chunks_.empty()) return false;
  bool hole = false;
  const std::int64_t ms = Place(start, hole);
  if (forming_) {
    PushMinute(*forming_);
    forming_.reset();
  }
  Minute m;
  m.index = static_cast<std::int32_t>(FloorDiv(ms, kMinuteMs));
  if (!minutes_.empty()) m.index = std::max(m.index, minutes_.back().index);
  if (minute.replies > 0) {
    m.flags |= Minute::kAnySample;
    if (minute.joined && !hole && foldedLastWasSample_) m.flags |= Minute::kJoined;
    m.low = minute.lowMv;
    m.high = minute.highMv;
    m.temperatureLow = minute.temperatureLow;
    m.temperatureHigh = minute.temperatureHigh;
    m.marks = minute.marks;
  } else {
    m.low.fill(std::numeric_limits<std::int16_t>::max());
    m.high.fill(std::numeric_limits<std::int16_t>::min());
  }
  if (minute.polls > minute.replies || hole) m.flags |= Minute::kGapInside;
  // Whether its last poll had a reply is not kept: a minute of replies only
  // joins on to the next.
  foldedLastWasSample_ = minute.replies > 0 && minute.replies == minute.polls;
  PushMinute(m);
  DropOld();
  return true;
}

bool History::TakeOlder(History& older) {
  if (!minutes_.empty() || forming_ || frontIndex_ != 0) return false;
  if (!older.any_) return true;
  if (!any_) {
    std::swap(chunks_, older.chunks_);
    std::swap(minutes_, older.minutes_);
    std::swap(absences_, older.absences_);
    frontIndex_ = older.frontIndex_;
    fullCount_ = older.fullCount_;
    lastWasGap_ = older.lastWasGap_;
    gapRunOpen_ = older.gapRunOpen_;
    any_ = true;
    newestMs_ = older.newestMs_;
    offsetMs_ = older.offsetMs_;
    lastPoll_ = older.lastPoll_;
    forming_ = older.forming_;
    foldedLastWasSample_ = older.foldedLastWasSample_;
    older.Clear();
    DropOld();
    return true;
  }
  // Older times onto this timeline: the same wall time stays the same. What
  // would reach this history's first entry (a wall clock set back meanwhile)
  // moves back so that it ends before it.
  // Nothing joins the older samples to this history's first.
  if (!older.lastWasGap_) older.PushEntry(older.newestMs_, nullptr);
  std::int64_t shift = older.offsetMs_ - offsetMs_;
  const std::int64_t first = fullCount_ > 0 ? TimeAt({0, frontIndex_}) : newestMs_;
  if (older.newestMs_ + shift >= first) shift = first - 1 - older.newestMs_;
  // Minutes move by whole minutes, the nearest.
  const std::int64_t minuteShift = FloorDiv(shift + kMinuteMs / 2, kMinuteMs);
  for (auto& chunk : older.chunks_) chunk->baseMs += shift;
  for (Minute& m : older.minutes_) m.index += static_cast<std::int32_t>(minuteShift);
  if (older.forming_) older.forming_->index += static_cast<std::int32_t>(minuteShift);
  for (Absence& a : older.absences_) {
    a.fromMs += shift;
    a.toMs = std::min(a.toMs + shift, first);
  }
  for (auto chunk = older.chunks_.rbegin(); chunk != older.chunks_.rend(); ++chunk) {
    chunks_.push_front(std::move(*chunk));
  }
  if (!older.chunks_.empty()) frontIndex_ = older.frontIndex_;
  fullCount_ += older.fullCount_;
  older.absences_.insert(older.absences_.end(), absences_.begin(), absences_.end());
  absences_ = std::move(older.absences_);
  minutes_ = std::move(older.minutes_);
  forming_ = older.forming_;
  foldedLastWasSample_ = older.foldedLastWasSample_;
  older.Clear();
  DropOld();
  return true;
}

void History::PushEntry(std::int64_t ms, const TStatusBlock* block, std::optional<std::uint8_t> gapPoll) {
  // A block or a break ends a run of polls without a block; a break after
  // an entry without a block is not kept, the entry breaks already.
  gapRunOpen_ = false;
  if (block == nullptr && !gapPoll && lastWasGap_) {
    DropOld();
    return;
  }
  if (chunks_.empty() || chunks_.back()->size == Chunk::kCapacity ||
      ms - chunks_.back()->baseMs > std::numeric_limits<std::uint32_t>::max()) {
    auto chunk = std::make_unique<Chunk>();
    chunk->baseMs = ms;
    if (chunks_.empty()) frontIndex_ = 0;
    chunks_.push_back(std::move(chunk));
  }
  Chunk& chunk = *chunks_.back();
  const std::size_t i = chunk.size++;
  chunk.offsetMs[i] = static_cast<std::uint32_t>(ms - chunk.baseMs);
  chunk.isGap[i] = block != nullptr ? kBlockEntry : gapPoll.value_or(kGapEntry);
  if (block != nullptr) chunk.Put(i, *block);
  chunk.Summarize(i);
  ++fullCount_;
  lastWasGap_ = block == nullptr;
  DropOld();
}

void History::Clear() {
  chunks_.clear();
  frontIndex_ = 0;
  fullCount_ = 0;
  lastWasGap_ = false;
  gapRunOpen_ = false;
  any_ = false;
  newestMs_ = 0;
  offsetMs_ = 0;
  lastPoll_ = {};
  minutes_.clear();
  forming_.reset();
  foldedLastWasSample_ = false;
  absences_.clear();
}

void History::DropOld() {
  const std::int64_t keepFrom = newestMs_ - std::chrono::milliseconds{kFullResolutionSpan}.count();
  while (fullCount_ > 0 && (fullCount_ > kMaxFullSamples || TimeAt({0, frontIndex_}) < keepFrom)) FoldOldest();
  // Minutes older than the minute span drop off, oldest first.
  const std::int64_t oldestMinute =
      FloorDiv(newestMs_, kMinuteMs) - std::chrono::minutes{kMinuteSpan}.count();
  while (!minutes_.empty() && (minutes_.front().index < oldestMinute || minutes_.size() > kMaxMinutes)) {
    minutes_.pop_front();
  }
  if (forming_ && forming_->index < oldestMinute) forming_.reset();
  while (!absences_.empty() &&
         (absences_.front().toMs < oldestMinute * kMinuteMs || absences_.size() > kMaxAbsences)) {
    absences_.pop_front();
  }
}

void History::FoldOldest() {
  const Chunk& chunk = *chunks_.front();
  const std::size_t i = frontIndex_;
  const auto minute = static_cast<std::int32_t>(FloorDiv(chunk.Time(i), kMinuteMs));
  if (forming_ && forming_->index != minute) {
    PushMinute(*forming_);
    // The minutes a run without a block spans, between its first poll's
    // minute and its last one's, are gaps too.
    if (chunk.isGap[i] == kGapRunEnd) {
      Minute between;
      between.low.fill(std::numeric_limits<std::int16_t>::max());
      between.high.fill(std::numeric_limits<std::int16_t>::min());
      between.flags = Minute::kGapInside;
      for (between.index = forming_->index + 1; between.index < minute; ++between.index) PushMinute(between);
    }
    forming_.reset();
  }
  if (!forming_) {
    Minute fresh;
    fresh.index = minute;
    fresh.low.fill(std::numeric_limits<std::int16_t>::max());
    fresh.high.fill(std::numeric_limits<std::int16_t>::min());
    fresh.temperatureLow = std::numeric_limits<std::int8_t>::max();
    fresh.temperatureHigh = std::numeric_limits<std::int8_t>::min();
    forming_ = fresh;
  }
  Minute& m = *forming_;
  if (chunk.isGap[i]) {
    m.flags |= Minute::kGapInside;
    foldedLastWasSample_ = false;
  } else {
    if (!(m.flags & Minute::kAnySample)) {
      m.flags |= Minute::kAnySample;
      if (foldedLastWasSample_) m.flags |= Minute::kJoined;
    }
    for (std::size_t v = 0; v < kMinuteVoltages.size(); ++v) {
      const float volts = chunk.Value(i, kMinuteVoltages[v]);
      if (std::isnan(volts)) continue;
      const std::int16_t mv = Millivolts(volts);
      m.low[v] = std::min(m.low[v], mv);
      m.high[v] = std::max(m.high[v], mv);
    }
    const auto celsius = static_cast<std::int8_t>(chunk.bytes[Chunk::kTemperature][i]);
    m.temperatureLow = std::min(m.temperatureLow, celsius);
    m.temperatureHigh = std::max(m.temperatureHigh, celsius);
    m.marks |= chunk.marks[i];
    foldedLastWasSample_ = true;
  }
  --fullCount_;
  if (++frontIndex_ == chunk.size) {
    chunks_.pop_front();
    frontIndex_ = 0;
  }
}

void History::PushMinute(const Minute& minute) {
  minutes_.push_back(minute);
  if (minutes_.size() > kMaxMinutes) minutes_.pop_front();
}

bool History::Empty() const { return !any_; }

WallTime History::Oldest() const {
  if (!minutes_.empty()) return Shown(minutes_.front().index * kMinuteMs);
  if (forming_) return Shown(forming_->index * kMinuteMs);
  return OldestFullResolution();
}

WallTime History::Newest() const { return Shown(newestMs_); }

WallTime History::OldestFullResolution() const {
  return fullCount_ > 0 ? Shown(TimeAt({0, frontIndex_})) : Newest();
}

WallTime History::FoldedTo(WallTime time) const {
  return Shown(FloorDiv(OnTimeline(time), kMinuteMs) * kMinuteMs);
}

std::size_t History::MemoryBytes() const {
  // A deque keeps its elements in blocks and a map of them; counted by element.
  return sizeof(*this) + chunks_.size() * (sizeof(Chunk) + sizeof(std::unique_ptr<Chunk>)) +
         minutes_.size() * sizeof(Minute) + absences_.size() * sizeof(Absence);
}

std::int64_t History::TimeAt(Position at) const { return chunks_[at.chunk]->Time(at.index); }

History::Position History::FirstAtOrAfter(WallTime time) const {
  const std::int64_t ms = OnTimeline(time);
  // The first chunk whose last entry is at or after `time`.
  const auto chunk = std::partition_point(chunks_.begin(), chunks_.end(), [ms](const std::unique_ptr<Chunk>& c) {
    return c->Time(c->size - 1) < ms;
  });
  if (chunk == chunks_.end()) return {chunks_.size(), 0};
  const auto c = static_cast<std::size_t>(chunk - chunks_.begin());
  const Chunk& found = **chunk;
  std::size_t first = c == 0 ? frontIndex_ : 0;
  const auto* offsets = found.offsetMs.data();
  const auto* hit = std::partition_point(offsets + first, offsets + found.size,
                                         [&](std::uint32_t offset) { return found.baseMs + offset < ms; });
  return {c, static_cast<std::size_t>(hit - offsets)};
}

std::int64_t History::RunStart(Position end) const {
  if (end.index > (end.chunk == 0 ? frontIndex_ : 0)) return chunks_[end.chunk]->Time(end.index - 1);
  if (end.chunk > 0) {
    const Chunk& previous = *chunks_[end.chunk - 1];
    return previous.Time(previous.size - 1);
  }
  // Its first poll is folded: the run goes on from the end of the newest minute.
  if (forming_) return (forming_->index + 1) * kMinuteMs;
  if (!minutes_.empty()) return (minutes_.back().index + 1) * kMinuteMs;
  return TimeAt(end);
}

bool History::SampleBefore(Position at) const {
  if (at.chunk == 0 && at.index == frontIndex_) return foldedLastWasSample_;
  if (at.index == 0) {
    const Chunk& previous = *chunks_[at.chunk - 1];
    return previous.isGap[previous.size - 1] == 0;
  }
  return chunks_[at.chunk]->isGap[at.index - 1] == 0;
}

void History::Decimate(WallTime from, WallTime to, std::size_t columns, ColumnView& out) const {
  DecimateColumns(from, to, columns, out);
  JoinShades(from, to, out);
}

std::uint8_t History::ShadesBefore(Position at) const {
  if (chunks_.empty() || (at.chunk == 0 && at.index == frontIndex_)) return 0;
  const Chunk& chunk = at.chunk >= chunks_.size() ? *chunks_.back()
                       : at.index == 0            ? *chunks_[at.chunk - 1]
                                                  : *chunks_[at.chunk];
  const std::size_t i = at.chunk >= chunks_.size() || at.index == 0 ? chunk.size - 1 : at.index - 1;
  return chunk.isGap[i] ? 0 : chunk.marks[i] & kShades;
}

void History::JoinShades(WallTime from, WallTime to, ColumnView& out) const {
  if (!any_ || out.columns == 0) return;
  // What the block just before the span carries, when nothing lies between.
  std::uint8_t carried = fullCount_ > 0 ? ShadesBefore(FirstAtOrAfter(from)) : 0;
  std::size_t emptySince = 0;  // the first column after the last one with samples
  auto shade = [&](std::size_t last, std::uint8_t shades) {
    for (std::size_t c = emptySince; c < last; ++c) out.marks[c] |= shades;
  };
  for (std::size_t c = 0; c < out.columns; ++c) {
    if (out.filled[c]) {
      if (out.joined[c]) shade(c, carried & out.marks[c]);
      carried = out.marks[c] & kShades;
      emptySince = c + 1;
    } else if (out.gap[c] || out.absent[c] != Hole::None) {
      carried = 0;
      emptySince = c + 1;
    }
  }
  // The block just after the span, when it directly follows the last one.
  if (carried == 0 || emptySince >= out.columns || fullCount_ == 0) return;
  if (OnTimeline(to) <= TimeAt({0, frontIndex_})) return;  // minutes may lie between
  const Position after = FirstAtOrAfter(to);
  if (after.chunk >= chunks_.size()) return;
  const Chunk& chunk = *chunks_[after.chunk];
  if (chunk.isGap[after.index] || !SampleBefore(after)) return;
  shade(out.columns, carried & chunk.marks[after.index]);
}

void History::DecimateColumns(WallTime from, WallTime to, std::size_t columns, ColumnView& out) const {
  out.columns = columns;
  for (auto& series : out.low) series.assign(columns, kNone);
  for (auto& series : out.high) series.assign(columns, kNone);
  out.marks.assign(columns, 0);
  out.gap.assign(columns, 0);
  out.joined.assign(columns, 0);
  out.filled.assign(columns, 0);
  out.absent.assign(columns, Hole::None);
  const std::int64_t start = OnTimeline(from);
  const std::int64_t span = OnTimeline(to) - start;
  if (columns == 0 || span <= 0 || !any_) return;
  const auto n = static_cast<std::int64_t>(columns);
  auto columnOf = [&](std::int64_t ms) { return static_cast<std::size_t>((ms - start) * n / span); };

  // The ends of columns c, c + 1, ... in turn: (c + 1) * span = q * n + r.
  struct ColumnEnds {
    std::int64_t start, span, n;
    std::int64_t stepQ = span / n;
    std::int64_t stepR = span % n;
    std::int64_t q = 0;
    std::int64_t r = 0;
    void Set(std::size_t c) {
      const std::int64_t total = (static_cast<std::int64_t>(c) + 1) * span;
      q = total / n;
      r = total % n;
    }
    // The end of the next column, which becomes the current one.
    std::int64_t Next() {
      q += stepQ;
      r += stepR;
      if (r >= n) {
        ++q;
        r -= n;
      }
      return End();
    }
    std::int64_t End() const { return start + q + (r > 0 ? 1 : 0); }
  } ends{start, span, n};

  auto store = [&](std::size_t c, const std::array<Extremes, kSeriesCount>& e) {
    for (std::size_t s = 0; s < kSeriesCount; ++s) {
      if (e[s].low > e[s].high) continue;
      float& low = out.low[s][c];
      float& high = out.high[s][c];
      low = std::isnan(low) ? e[s].low : std::min(low, e[s].low);
      high = std::isnan(high) ? e[s].high : std::max(high, e[s].high);
    }
  };
  std::vector<std::uint8_t>& seen = out.filled;

  // The absences that reach into the span, every column they touch.
  const auto firstAbsence = std::partition_point(absences_.begin(), absences_.end(),
                                                 [&](const Absence& a) { return a.toMs <= start; });
  for (auto a = firstAbsence; a != absences_.end() && a->fromMs < start + span; ++a) {
    if (a->toMs <= a->fromMs) continue;
    const std::size_t first = columnOf(std::max(a->fromMs, start));
    const std::size_t last = columnOf(std::min(a->toMs, start + span) - 1);
    std::fill(out.absent.begin() + static_cast<std::ptrdiff_t>(first),
              out.absent.begin() + static_cast<std::ptrdiff_t>(last) + 1, a->kind);
  }

  // The minutes first: they are older than every full-resolution entry.
  auto takeMinute = [&](const Minute& m) {
    const std::int64_t ms = m.index * kMinuteMs;
    if (ms < start || ms >= start + span) return;
    const std::size_t c = columnOf(ms);
    if (m.flags & Minute::kGapInside) out.gap[c] = 1;
    if (!(m.flags & Minute::kAnySample)) return;
    if (!seen[c]) {
      seen[c] = 1;
      out.joined[c] = (m.flags & Minute::kJoined) ? 1 : 0;
    }
    std::array<Extremes, kSeriesCount> e;
    for (std::size_t v = 0; v < kMinuteVoltages.size(); ++v) {
      if (m.low[v] > m.high[v]) continue;
      Extremes& x = e[static_cast<std::size_t>(kMinuteVoltages[v])];
      x.Take(static_cast<float>(m.low[v]) / 1000.0f);
      x.Take(static_cast<float>(m.high[v]) / 1000.0f);
    }
    Extremes& t = e[static_cast<std::size_t>(Series::Temperature)];
    t.Take(m.temperatureLow);
    t.Take(m.temperatureHigh);
    store(c, e);
    out.marks[c] |= m.marks;
  };
  const auto firstMinute = std::partition_point(minutes_.begin(), minutes_.end(), [&](const Minute& m) {
    return m.index * kMinuteMs < start;
  });
  for (auto m = firstMinute; m != minutes_.end(); ++m) takeMinute(*m);
  if (forming_) takeMinute(*forming_);

  // Full resolution: one pass over the entries in order, a column at a time.
  // A group of entries that lies wholly in the current column and holds no
  // gap is taken from its summary.
  Position at = FirstAtOrAfter(from);
  if (at.chunk >= chunks_.size()) return;
  bool sampleBefore = SampleBefore(at);
  const std::int64_t end = start + span;
  constexpr std::int64_t kNoColumn = std::numeric_limits<std::int64_t>::min();
  // The column being gathered, kept in locals and stored once it is complete.
  std::size_t c = 0;
  std::int64_t limit = kNoColumn;
  std::array<Extremes, kSeriesCount> e;
  std::uint8_t marks = 0;
  bool gap = false;
  int joined = -1;  // whether the column's first block follows a block; -1 before it
  auto storeColumn = [&] {
    store(c, e);
    out.marks[c] |= marks;
    if (gap) out.gap[c] = 1;
    if (joined >= 0 && !seen[c]) {
      seen[c] = 1;
      out.joined[c] = static_cast<std::uint8_t>(joined);
    }
  };
  for (std::size_t ci = at.chunk; ci < chunks_.size(); ++ci) {
    const Chunk& chunk = *chunks_[ci];
    std::size_t i = ci == at.chunk ? at.index : 0;
    while (i < chunk.size) {
      const std::int64_t t = chunk.Time(i);
      if (t >= end) {
        ci = chunks_.size();
        break;
      }
      if (t >= limit) {
        if (limit != kNoColumn) storeColumn();
        e = {};
        marks = 0;
        gap = false;
        joined = -1;
        // Mostly the next column, whose end follows without a division.
        if (limit != kNoColumn && c + 1 < columns && t < std::min(ends.Next(), end)) {
          ++c;
        } else {
          c = columnOf(t);
          ends.Set(c);
        }
        limit = std::min(ends.End(), end);
      }
      if (i % Chunk::kGroup == 0 && i + Chunk::kGroup <= chunk.size) {
        const Chunk::Group& group = chunk.groups[i / Chunk::kGroup];
        if (group.anyGap == 0 && chunk.Time(i + Chunk::kGroup - 1) < limit) {
          if (joined < 0) joined = sampleBefore ? 1 : 0;
          sampleBefore = true;
          for (std::size_t s = 0; s < kSeriesCount; ++s) e[s].Merge(group.extremes[s]);
          marks |= group.marks;
          i += Chunk::kGroup;
          continue;
        }
      }
      if (chunk.isGap[i]) {
        gap = true;
        sampleBefore = false;
        // The last poll of a run without a block: every column since the
        // run's first poll is a gap.
        if (chunk.isGap[i] == kGapRunEnd) {
          const std::int64_t runFrom = std::max(start, RunStart({ci, i}));
          for (std::size_t k = columnOf(runFrom); k < c; ++k) out.gap[k] = 1;
        }
        ++i;
        continue;
      }
      // The blocks from here on in this column, up to the next group or gap,
      // taken in one tight run.
      const std::size_t stop = std::min(chunk.size, (i / Chunk::kGroup + 1) * Chunk::kGroup);
      const std::int64_t before = limit - chunk.baseMs;
      std::size_t k = i + 1;
      while (k < stop && static_cast<std::int64_t>(chunk.offsetMs[k]) < before && chunk.isGap[k] == 0) ++k;
      if (joined < 0) joined = sampleBefore ? 1 : 0;
      sampleBefore = true;
      marks |= chunk.TakeRun(i, k, e);
      i = k;
    }
  }
  if (limit != kNoColumn) storeColumn();
}

void History::ForEachSample(WallTime from, WallTime to,
                            const std::function<void(WallTime, const TStatusBlock&)>& visit) const {
  const Position at = FirstAtOrAfter(from);
  const std::int64_t last = OnTimeline(to);
  for (std::size_t ci = at.chunk; ci < chunks_.size(); ++ci) {
    const Chunk& chunk = *chunks_[ci];
    for (std::size_t i = ci == at.chunk ? at.index : 0; i < chunk.size; ++i) {
      if (chunk.Time(i) > last) return;
      if (!chunk.isGap[i]) visit(Shown(chunk.Time(i)), chunk.Block(i));
    }
  }
}

}  // namespace model
