#pragma once
// The bench log's events from before this run, read at start on a thread of
// their own (a log of two years' events must not hold up the window) and
// handed to the chart's markers on the window's thread.

#include <filesystem>
#include <thread>
#include <vector>

#include <QObject>

#include "model/history/history.h"
#include "ui/chart/chart_events.h"
#include "ui/chart/history_chart.h"

namespace ui {

// How far back the chart's markers reach: the longest span it shows.
inline constexpr std::chrono::days kLoggedEventsReach{31};

// The events of `file` with a time in [from, to), each with the reply and
// settings read before it; kinds no program writes are passed over. Throws
// sqlite::Error when the file cannot be read.
std::vector<ChartEvent> ReadLoggedEvents(const std::filesystem::path& file, model::WallTime from, model::WallTime to);

class LoggedEvents {
 public:
  // Starts reading; `chart` gets the events once read, if it is still there.
  // A log that cannot be read (none yet, damaged) gives none: the log's own
  // notice tells of its state.
  LoggedEvents(std::filesystem::path file, model::WallTime from, model::WallTime to, HistoryChart& chart);
  // Waits for the read to end.
  ~LoggedEvents();
  LoggedEvents(const LoggedEvents&) = delete;
  LoggedEvents& operator=(const LoggedEvents&) = delete;

 private:
  // On the window's thread, outliving the reading thread: what the thread
  // posts to it runs there, and is dropped once it is gone.
  QObject relay_;
  std::thread thread_;
};

}  // namespace ui
