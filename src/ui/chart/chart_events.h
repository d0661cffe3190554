#pragma once
// The bench log's events as the history chart marks them on its time axis:
// the list the chart holds (this run's events as the window logs them, and
// the log's earlier ones read at start), where each one's marker lies, and
// what its read-out says. No widget and no painter, so that every case can
// be tried on its own.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QRect>
#include <QString>
#include <QStringList>

#include "model/history/history.h"
#include "model/journal/journal.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace ui {

// One event with what was known at its moment.
struct ChartEvent {
  model::WallTime time{};  // as the chart labels it: it moves with a stepped wall clock
  model::JournalEvent kind = model::JournalEvent::ProgramStarted;
  std::string detail = "{}";  // JSON, as logged
  // The last poll with a reply at or before it in its session, and when.
  std::optional<protocol::TStatusBlock> sample;
  model::WallTime sampleTime{};
  // The last settings block read before it, and when.
  std::optional<protocol::TSettingsBlock> settings;
  model::WallTime settingsTime{};
};

// The events in time order.
class ChartEvents {
 public:
  // One more; one older than the newest goes into its place.
  void Add(ChartEvent event);
  void AddAll(std::vector<ChartEvent> events);
  // Every time moved by `by`, as the history's are when the wall clock is stepped.
  void Shift(std::chrono::milliseconds by);
  const std::vector<ChartEvent>& All() const { return events_; }
  // The indices [first, last) of the events with a time in [from, to).
  std::pair<std::size_t, std::size_t> Within(model::WallTime from, model::WallTime to) const;

 private:
  std::vector<ChartEvent> events_;
};

// A marker: a small triangle standing on the plot's bottom edge.
inline constexpr int kEventMarkerHalfWidth = 3;
inline constexpr int kEventMarkerHeight = 7;
// How far from a marker the pointer still names it, in pixels.
inline constexpr int kEventHoverReach = 4;

struct EventMarker {
  std::size_t index = 0;  // into ChartEvents::All()
  int x = 0;              // the event's pixel column
};

// The markers of the events in view: `plot` showing `columnMs` milliseconds
// per pixel column from `from` on, the first and last column (the panes'
// frames) left out.
std::vector<EventMarker> EventMarkers(const ChartEvents& events, const QRect& plot, model::WallTime from,
                                      long long columnMs);
// Where the marker of column `x` is drawn.
QRect EventMarkerRect(const QRect& plot, int x);
// The events of the markers within reach of `x`, nearest first.
std::vector<std::size_t> EventsNear(const std::vector<EventMarker>& markers, int x);

// In plain words: "Warning began", "Adapter lost", ...
QString EventKindText(model::JournalEvent kind);
// The logged detail as "key: value, ...": empty for none.
QString EventDetailText(const std::string& json);
// What the read-out says about `event`: its kind and local time, its detail,
// and at a warning or fault the highest and lowest cell and the threshold of
// the last settings read, where they are known.
QStringList EventReadOut(const ChartEvent& event, char separator);

}  // namespace ui
