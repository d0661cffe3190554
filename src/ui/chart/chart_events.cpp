/*
 * Keeps the logged events sorted by time, places those in view on the plot's pixel columns, and
 * turns an event into the rows of its read-out. Within searches by halves and so relies on the
 * time order, which Add, AddAll and Shift each preserve. A marker holds an index into that sorted
 * list, not the event itself: an event inserted before it shifts the indices, so markers have to
 * be made again after Add or AddAll. EventsNear turns a pointer position back into such indices,
 * for looking up the event that EventReadOut describes.
 */
#include "ui/chart/chart_events.h"

#include <algorithm>
#include <cstdlib>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "ui/chart/chart_scale.h"

namespace ui {
namespace {

using model::JournalEvent;

// Compares times only: events of the same millisecond count as equal, and the callers keep them in
// the order they came.
bool Earlier(const ChartEvent& a, const ChartEvent& b) { return a.time < b.time; }

// Takes the count as milliseconds since the epoch, so WallTime has to tick in milliseconds.
// QDateTime gives it in the computer's local time zone.
QString LocalTime(model::WallTime time, const char* format = "yyyy-MM-dd HH:mm:ss") {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count()).toString(QString::fromLatin1(format));
}

QString Volts(float value, char separator) { return FormatValue(value, 3, separator) + QStringLiteral(" V"); }

}  // namespace

void ChartEvents::Add(ChartEvent event) {
  // upper_bound finds the place behind events of the same time: with 10, 20, 20 held, a new 20
  // goes to the end and a 15 to index 1. An event newer than the rest is simply appended.
  const auto at = std::upper_bound(events_.begin(), events_.end(), event, Earlier);
  events_.insert(at, std::move(event));
}

void ChartEvents::AddAll(std::vector<ChartEvent> events) {
  // Appending first and sorting once spares moving the tail for each event. The sort is stable, so
  // at equal times the events already held stay ahead of the added ones, just as with Add.
  for (ChartEvent& event : events) events_.push_back(std::move(event));
  std::stable_sort(events_.begin(), events_.end(), Earlier);
}

void ChartEvents::Shift(std::chrono::milliseconds by) {
  // The same amount is added to each time, so the order holds and no sort is needed.
  for (ChartEvent& event : events_) event.time += by;
}

std::pair<std::size_t, std::size_t> ChartEvents::Within(model::WallTime from, model::WallTime to) const {
  auto before = [](const ChartEvent& e, model::WallTime t) { return e.time < t; };
  const auto first = std::lower_bound(events_.begin(), events_.end(), from, before);
  // Starting at `first` keeps the second index from falling below the first: a `to` before `from`
  // gives an empty range.
  const auto last = std::lower_bound(first, events_.end(), to, before);
  return {static_cast<std::size_t>(first - events_.begin()), static_cast<std::size_t>(last - events_.begin())};
}

std::vector<EventMarker> EventMarkers(const ChartEvents& events, const QRect& plot, model::WallTime from,
                                      long long columnMs) {
  std::vector<EventMarker> markers;
  // With two columns or fewer there is nothing between the frames, and a columnMs of zero would
  // divide by zero below.
  if (plot.width() <= 2 || columnMs <= 0) return markers;
  const model::WallTime to = from + std::chrono::milliseconds{columnMs * plot.width()};
  const auto [first, last] = events.Within(from, to);
  for (std::size_t i = first; i < last; ++i) {
    // Within leaves out times before `from`, so the difference is not negative and the division
    // rounds down. With 1,000 ms per column and the plot's left at 64, an event 5,400 ms after
    // `from` falls into column 5, at x = 69.
    const long long column = (events.All()[i].time - from).count() / columnMs;
    if (column < 1 || column >= plot.width() - 1) continue;
    markers.push_back({i, plot.left() + static_cast<int>(column)});
  }
  return markers;
}

QRect EventMarkerRect(const QRect& plot, int x) {
  // QRect's bottom() is the last row inside, so the marker ends one row above it: for x = 100 and
  // a bottom of 200 it covers columns 97 to 103 and rows 193 to 199.
  return QRect(x - kEventMarkerHalfWidth, plot.bottom() - kEventMarkerHeight, 2 * kEventMarkerHalfWidth + 1,
               kEventMarkerHeight);
}

std::vector<std::size_t> EventsNear(const std::vector<EventMarker>& markers, int x) {
  std::vector<EventMarker> near;
  for (const EventMarker& m : markers) {
    if (std::abs(m.x - x) <= kEventHoverReach) near.push_back(m);
  }
  // Markers at 98, 101 and 103 with the pointer at 100 come out as 101, 98, 103. At equal distance
  // the stable sort keeps the markers' own order, which from EventMarkers is the earlier event
  // first.
  std::stable_sort(near.begin(), near.end(),
                   [x](const EventMarker& a, const EventMarker& b) { return std::abs(a.x - x) < std::abs(b.x - x); });
  std::vector<std::size_t> indices;
  for (const EventMarker& m : near) indices.push_back(m.index);
  return indices;
}

QString EventKindText(JournalEvent kind) {
  switch (kind) {
    case JournalEvent::ProgramStarted: return QStringLiteral("Program started");
    case JournalEvent::ProgramStopped: return QStringLiteral("Program stopped");
    case JournalEvent::AdapterFound: return QStringLiteral("Adapter found");
    case JournalEvent::AdapterLost: return QStringLiteral("Adapter lost");
    case JournalEvent::AdapterInUse: return QStringLiteral("Adapter in use");
    case JournalEvent::NoReplyBegan: return QStringLiteral("No reply began");
    case JournalEvent::NoReplyEnded: return QStringLiteral("No reply ended");
    case JournalEvent::WarningBegan: return QStringLiteral("Warning began");
    case JournalEvent::WarningEnded: return QStringLiteral("Warning ended");
    case JournalEvent::FaultBegan: return QStringLiteral("Fault began");
    case JournalEvent::FaultEnded: return QStringLiteral("Fault ended");
    case JournalEvent::SettingsRead: return QStringLiteral("Settings read");
    case JournalEvent::SettingsWritten: return QStringLiteral("Settings written");
    case JournalEvent::Calibrated: return QStringLiteral("Calibrated");
    case JournalEvent::ClockStepped: return QStringLiteral("Clock stepped");
  }
  // Reached only by a value outside the kinds listed. The switch has no default, so a compiler
  // that checks enum switches can point out a kind without a text.
  return QStringLiteral("Event");
}

QString EventDetailText(const std::string& json) {
  // With exceptions turned off, text that is not JSON gives a discarded value instead of throwing.
  const nlohmann::json detail = nlohmann::json::parse(json, nullptr, false);
  if (detail.is_discarded()) return QString::fromStdString(json);  // shown as logged
  if (!detail.is_object()) return QString::fromStdString(detail.dump());
  QStringList parts;
  for (const auto& [key, value] : detail.items()) {
    // A string is taken without its quotes, anything else as JSON: {"cell":3,"port":"A"} becomes
    // "cell: 3, port: A". An object without keys yields no parts, and EventReadOut then leaves the
    // detail row out.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    parts << QString::fromStdString(key + ": " + text);
  }
  return parts.join(QStringLiteral(", "));
}

QStringList EventReadOut(const ChartEvent& event, char separator) {
  QStringList rows;
  rows << EventKindText(event.kind) + QStringLiteral(" at ") + LocalTime(event.time);
  const QString detail = EventDetailText(event.detail);
  if (!detail.isEmpty()) rows << QStringLiteral("  ") + detail;
  const bool warning = event.kind == JournalEvent::WarningBegan || event.kind == JournalEvent::WarningEnded;
  const bool fault = event.kind == JournalEvent::FaultBegan || event.kind == JournalEvent::FaultEnded;
  if (!warning && !fault) return rows;
  // The sample and the settings are looked at separately: either may be absent, and its place is
  // then taken by a row saying so.
  if (event.sample) {
    const protocol::TStatusBlock& s = *event.sample;
    rows << QStringLiteral("  Highest: cell #%1 at ").arg(s.HighestCell()) + Volts(s.HighestCellVoltage(), separator);
    rows << QStringLiteral("  Lowest: cell #%1 at ").arg(s.LowestCell()) + Volts(s.LowestCellVoltage(), separator);
    rows << QStringLiteral("  Temperature: %1 \u00B0C").arg(s.Temperature());
    rows << QStringLiteral("  (poll of ") + LocalTime(event.sampleTime, "HH:mm:ss") + QStringLiteral(")");
  } else {
    rows << QStringLiteral("  No reply logged before it");
  }
  if (event.settings) {
    const protocol::TSettingsBlock& b = *event.settings;
    // Dated in full, since the settings may have been read on an earlier day than the event.
    const QString read = QStringLiteral(" (settings read ") + LocalTime(event.settingsTime) + QStringLiteral(")");
    if (warning) {
      rows << QStringLiteral("  Warning Cell Voltage: ") + Volts(b.WarningCellVoltage(), separator) +
                  QStringLiteral(", Warning Battery Temperature: %1 \u00B0C").arg(b.WarningTemperature()) + read;
    } else {
      rows << QStringLiteral("  Fault Cell Voltage: ") + Volts(b.FaultCellVoltage(), separator) +
                  QStringLiteral(", Fault Battery Temperature: %1 \u00B0C").arg(b.FaultTemperature()) + read;
    }
  } else {
    rows << QStringLiteral("  No settings read logged before it");
  }
  return rows;
}

}  // namespace ui
