/*
 * Reads past events on a worker thread and posts them to the chart as one batch through Qt's event
 * queue. The constructor starts the thread and returns without waiting; the destructor joins it.
 */
#include "ui/shell/logged_events.h"

#include <QPointer>

#include "store/query/log_reader.h"

namespace ui {

std::vector<ChartEvent> ReadLoggedEvents(const std::filesystem::path& file, model::WallTime from, model::WallTime to) {
  store::LogReader reader(file);
  std::vector<ChartEvent> events;
  for (const store::EventContextRecord& record : reader.EventsWithContext(from, to)) {
    const auto kind = model::JournalEventNamed(record.event.kind);
    if (!kind) continue;
    ChartEvent event;
    event.time = record.event.place.utc;
    event.kind = *kind;
    event.detail = record.event.detail;
    // Without a reply block, the event keeps its default sample and sample time.
    if (record.sample && record.sample->block) {
      event.sample = *record.sample->block;
      event.sampleTime = record.sample->place.utc;
    }
    if (record.settingsRead) {
      event.settings = record.settingsRead->block;
      event.settingsTime = record.settingsRead->place.utc;
    }
    events.push_back(std::move(event));
  }
  return events;
}

LoggedEvents::LoggedEvents(std::filesystem::path file, model::WallTime from, model::WallTime to,
                           HistoryChart& chart) {
  QPointer<HistoryChart> target(&chart);
  thread_ = std::thread([this, file = std::move(file), from, to, target] {
    std::vector<ChartEvent> events;
    try {
      events = ReadLoggedEvents(file, from, to);
    } catch (const std::exception&) {
      // An exception that left the thread's function would end the program through std::terminate.
      return;
    }
    if (events.empty()) return;
    QMetaObject::invokeMethod(
        &relay_,
        [target, events = std::move(events)]() mutable {
          // The pointer is tested here, when the queued call runs, because the chart may have been
          // destroyed since the read began.
          if (target) target->AddLoggedEvents(std::move(events));
        },
        Qt::QueuedConnection);
  });
}

// Joined before the members go: the thread uses relay_, and destroying a joinable std::thread
// terminates the program.
LoggedEvents::~LoggedEvents() { thread_.join(); }

}  // namespace ui
