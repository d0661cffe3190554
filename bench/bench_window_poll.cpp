// One poll of the window on the offscreen platform: the tick's two
// transactions on the simulated bus, the status table's new texts, and the
// painting that the changed cells cause.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPaintEvent>
#include <QFile>
#include <QTableWidget>
#include <QtGlobal>

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "store/writer/log_writer.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"
#include "simulated_window.h"

namespace {

// Counts the paint events that reach one widget and the pixels they repaint.
class PaintCounter final : public QObject {
 public:
  int paints = 0;
  long pixels = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) pixels += rect.width() * rect.height();
    }
    return QObject::eventFilter(watched, event);
  }
};

using WindowRig = bench::SimulatedWindow;

// A poll, then the events it leaves: the repaint of what changed.
void BM_WindowPollPainted(benchmark::State& state) {
  WindowRig rig;
  rig.form.show();
  PaintCounter counter;
  rig.form.StateStringGrid->viewport()->installEventFilter(&counter);
  for (int i = 0; i < 3; ++i) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  counter.paints = 0;
  counter.pixels = 0;
  long changedCells = 0;
  QObject::connect(rig.form.StateStringGrid->model(), &QAbstractItemModel::dataChanged,
                   [&changedCells](const QModelIndex& first, const QModelIndex& last) {
                     changedCells += (last.row() - first.row() + 1) * (last.column() - first.column() + 1);
                   });
  for (auto _ : state) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  const auto polls = static_cast<double>(state.iterations());
  state.counters["table_paints_per_poll"] = counter.paints / polls;
  state.counters["table_pixels_per_poll"] = static_cast<double>(counter.pixels) / polls;
  state.counters["cells_changed_per_poll"] = static_cast<double>(changedCells) / polls;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowPollPainted)->Unit(benchmark::kMicrosecond);

// The same painted poll with the bench log written into a file, as the
// programs keep it: the writer's thread commits the polls every 2 s.
void BM_WindowPollPaintedLogged(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "uvra-bench-window-log.sqlite3";
  const auto removeFile = [&file] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  };
  removeFile();
  {
    store::WriterOptions options;
    options.file = file;
    store::LogWriter log(std::move(options));
    WindowRig rig(log);
    rig.form.show();
    for (int i = 0; i < 3; ++i) {
      rig.Poll();
      QCoreApplication::processEvents();
    }
    log.Flush();
    for (auto _ : state) {
      rig.Poll();
      QCoreApplication::processEvents();
    }
    state.counters["log_failing"] = log.Status().state == store::LogStatus::State::Logging ? 0 : 1;
  }
  removeFile();
  state.SetItemsProcessed(state.iterations());
}
// CPU of the whole process, the writer's thread included.
BENCHMARK(BM_WindowPollPaintedLogged)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The same poll with the window hidden: what is left without painting.
void BM_WindowPollHidden(benchmark::State& state) {
  WindowRig rig;
  for (int i = 0; i < 3; ++i) rig.Poll();
  for (auto _ : state) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowPollHidden)->Unit(benchmark::kMicrosecond);

// The same poll with the window maximized and 24 hours of polls in its
// history chart, 24 hours in view: the table's repaint and the chart's.
// `events` marked over the day (none for the plain benchmark).
void PollPaintedMaximized24h(benchmark::State& state, int events) {
  WindowRig rig;
  sim::ControllerModel source{1};
  source.StartChargeCycle(1);
  for (auto elapsed = std::chrono::milliseconds{0}; elapsed < std::chrono::hours{24};
       elapsed += ui::TMainForm::kPollInterval) {
    source.Step();
    const protocol::TStatusBlock block = source.CurrentStatus();
    rig.form.Chart->Record(&block);
    rig.clock.Advance(ui::TMainForm::kPollInterval);
  }
  std::vector<ui::ChartEvent> marked;
  const model::WallTime newest = rig.form.Chart->History().Newest();
  for (int e = 0; e < events; ++e) {
    ui::ChartEvent event;
    event.time = newest - std::chrono::hours{24} + std::chrono::hours{24} * (e + 1) / (events + 1);
    event.kind = static_cast<model::JournalEvent>(e % model::kJournalEventCount);
    marked.push_back(event);
  }
  rig.form.Chart->AddLoggedEvents(std::move(marked));
  rig.form.Chart->SetSpan(std::chrono::hours{24});
  rig.form.showMaximized();
  while (!rig.form.Chart->isVisible()) QCoreApplication::processEvents();
  PaintCounter counter;
  rig.form.Chart->installEventFilter(&counter);
  for (int i = 0; i < 3; ++i) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  counter.paints = 0;
  for (auto _ : state) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  state.counters["chart_paints_per_poll"] = counter.paints / static_cast<double>(state.iterations());
  state.counters["chart_width"] = rig.form.Chart->width();
  state.counters["chart_height"] = rig.form.Chart->height();
  state.counters["events_in_view"] = static_cast<double>(rig.form.Chart->Markers().size());
  state.SetItemsProcessed(state.iterations());
}
// The first 40 minutes after a start, maximized, the default span of an
// hour: every poll of them with the repaint it causes, those that step the
// view's fit to the samples included. chart_pixels_per_poll tells how much
// of the chart a poll repaints on average.
void BM_WindowPollPaintedMaximizedFirstMinutes(benchmark::State& state) {
  WindowRig rig;
  rig.form.showMaximized();
  while (!rig.form.Chart->isVisible()) QCoreApplication::processEvents();
  PaintCounter counter;
  rig.form.Chart->installEventFilter(&counter);
  rig.Poll();
  QCoreApplication::processEvents();
  counter.paints = 0;
  counter.pixels = 0;
  for (auto _ : state) {
    rig.Poll();
    QCoreApplication::processEvents();
  }
  const auto polls = static_cast<double>(state.iterations());
  state.counters["chart_paints_per_poll"] = counter.paints / polls;
  state.counters["chart_pixels_per_poll"] = static_cast<double>(counter.pixels) / polls;
  state.counters["chart_width"] = rig.form.Chart->width();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowPollPaintedMaximizedFirstMinutes)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_WindowPollPaintedMaximized24h(benchmark::State& state) { PollPaintedMaximized24h(state, 0); }
BENCHMARK(BM_WindowPollPaintedMaximized24h)->Unit(benchmark::kMicrosecond);
// With 60 of the log's events marked over the day in view.
void BM_WindowPollPaintedMaximized24hEvents(benchmark::State& state) { PollPaintedMaximized24h(state, 60); }
BENCHMARK(BM_WindowPollPaintedMaximized24hEvents)->Unit(benchmark::kMicrosecond);


}  // namespace
