#include "store/query/logged_past.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/journal/journal.h"

namespace store {
namespace {

using std::chrono::milliseconds;

// The rows of the log in order, a session at a time: what lies between two
// sessions is a time the program was not running, and a session on another
// adapter is one span of its own.
class PastWalk {
 public:
  PastWalk(model::History& history, milliseconds wallOffset) : history_(history), offset_(wallOffset) {}

  // A row of `session` at `time`; whether its values belong in the history.
  bool Row(std::int64_t session, bool thisAdapter, model::WallTime time) {
    if (session_ && *session_ != session) {
      EndRun();
      history_.AppendAbsence(At(last_), At(time), model::Hole::NotRunning);
    }
    if (!session_ || *session_ != session) {
      session_ = session;
      thisAdapter_ = thisAdapter;
      runFrom_ = time;
    }
    last_ = std::max(last_, time);
    return thisAdapter_;
  }

  // The log ends where this run begins.
  void Finish(model::WallTime before) {
    if (!session_) return;
    EndRun();
    history_.AppendAbsence(At(last_), At(std::max(before, last_)), model::Hole::NotRunning);
  }

  model::PollTime At(model::WallTime time) const {
    const milliseconds timeline = time.time_since_epoch() - offset_;
    return {time, timeline, timeline};
  }

 private:
  void EndRun() {
    if (!thisAdapter_) history_.AppendAbsence(At(runFrom_), At(last_), model::Hole::OtherAdapter);
  }

  model::History& history_;
  milliseconds offset_;
  std::optional<std::int64_t> session_;
  bool thisAdapter_ = true;
  model::WallTime runFrom_{};
  model::WallTime last_{};
};

// The polls' pauses for a settings read or write, found by the events that
// the exchange logged when it ended: between two polls of a session, a
// written block makes the pause a write's, a read alone a read's.
class SettingsPauses {
 public:
  explicit SettingsPauses(std::vector<EventRecord> events) {
    for (EventRecord& e : events) {
      if (e.kind == model::JournalEventName(model::JournalEvent::SettingsWritten)) {
        exchanges_.push_back({e.place.session, e.place.seq, model::Hole::SettingsWrite});
      } else if (e.kind == model::JournalEventName(model::JournalEvent::SettingsRead)) {
        exchanges_.push_back({e.place.session, e.place.seq, model::Hole::SettingsRead});
      }
    }
    std::sort(exchanges_.begin(), exchanges_.end(), [](const Exchange& a, const Exchange& b) {
      return a.session != b.session ? a.session < b.session : a.seq < b.seq;
    });
  }

  // The pause that ended before the poll `seq` of `session`, after its poll
  // `previousSeq`; Hole::None where none did. Asked in the polls' order.
  model::Hole Before(std::int64_t session, std::int64_t previousSeq, std::int64_t seq) {
    model::Hole pause = model::Hole::None;
    for (; next_ < exchanges_.size(); ++next_) {
      const Exchange& e = exchanges_[next_];
      if (e.session > session || (e.session == session && e.seq > seq)) break;
      if (e.session < session || e.seq < previousSeq) continue;
      if (pause != model::Hole::SettingsWrite) pause = e.kind;
    }
    return pause;
  }

 private:
  struct Exchange {
    std::int64_t session;
    std::int64_t seq;
    model::Hole kind;
  };
  std::vector<Exchange> exchanges_;
  std::size_t next_ = 0;
};

std::int16_t Narrow(const std::optional<std::int64_t>& value, std::int64_t limit) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(value.value_or(0), -limit, limit));
}

model::FoldedMinute Folded(const MinuteRecord& m) {
  model::FoldedMinute f;
  f.polls = m.polls;
  f.replies = m.replies;
  f.joined = m.joined;
  for (std::size_t v = 0; v < f.lowMv.size(); ++v) {
    f.lowMv[v] = Narrow(m.low[v], 32767);
    f.highMv[v] = Narrow(m.high[v], 32767);
  }
  f.temperatureLow = static_cast<std::int8_t>(Narrow(m.low[6], 127));
  f.temperatureHigh = static_cast<std::int8_t>(Narrow(m.high[6], 127));
  f.marks = m.marks;
  return f;
}

}  // namespace

void ReadLoggedPast(LogReader& reader, const PastQuery& query, model::History& into, std::stop_token stop) {
  // Sessions of this run, or begun after it, are left out.
  std::unordered_map<std::int64_t, bool> thisAdapter;
  std::string adapter = query.adapterPath;
  const std::vector<SessionRecord> sessions = reader.Sessions();
  if (adapter.empty()) {
    for (const SessionRecord& s : sessions) {
      if (s.started < query.before && !s.adapterPath.empty()) adapter = s.adapterPath;
    }
  }
  // Minutes before the full-resolution span, starting on a whole minute
  // so that no minute is both folded and read at full resolution.
  const model::WallTime fullFrom =
      std::chrono::floor<std::chrono::minutes>(query.before - model::History::kFullResolutionSpan);
  // The first session that may have polled within the span: one without an
  // end may have run until now.
  std::optional<std::int64_t> firstRecent;
  for (const SessionRecord& s : sessions) {
    if (s.started >= query.before) continue;
    thisAdapter[s.id] = adapter.empty() || s.adapterPath.empty() || s.adapterPath == adapter;
    if (!firstRecent && (!s.ended || *s.ended >= fullFrom)) firstRecent = s.id;
  }
  if (thisAdapter.empty()) return;

  const model::WallTime minutesFrom = query.before - model::History::kMinuteSpan;
  PastWalk walk(into, query.wallOffset);
  for (const MinuteRecord& m : reader.Minutes(minutesFrom, fullFrom)) {
    const auto session = thisAdapter.find(m.place.session);
    if (session == thisAdapter.end()) continue;
    if (walk.Row(m.place.session, session->second, m.place.utc)) into.AppendMinute(walk.At(m.place.utc), Folded(m));
  }
  if (stop.stop_requested()) return;
  // Thrown out of the read when a stop is asked for.
  struct Stopped {};
  std::size_t rows = 0;
  SettingsPauses pauses(reader.Events(fullFrom, query.before));
  std::optional<RowPlace> previous;
  const auto take = [&](const SampleRecord& sample) {
    // Asked every thousand rows: a stop comes within a millisecond or so.
    if (++rows % 1024 == 0 && stop.stop_requested()) throw Stopped{};
    const auto session = thisAdapter.find(sample.place.session);
    if (session == thisAdapter.end()) return;
    if (!walk.Row(sample.place.session, session->second, sample.place.utc)) return;
    if (previous && previous->session == sample.place.session) {
      const model::Hole pause = pauses.Before(sample.place.session, previous->seq, sample.place.seq);
      if (pause != model::Hole::None) into.AppendAbsence(walk.At(previous->utc), walk.At(sample.place.utc), pause);
    }
    previous = sample.place;
    if (sample.block) {
      into.Append(walk.At(sample.place.utc), *sample.block);
    } else {
      into.AppendGap(walk.At(sample.place.utc));
    }
  };
  // None: nothing polled within the span.
  if (firstRecent) {
    try {
      reader.Samples(fullFrom, query.before, *firstRecent, take);
    } catch (const Stopped&) {
      return;
    }
  }
  walk.Finish(query.before);
}

}  // namespace store
