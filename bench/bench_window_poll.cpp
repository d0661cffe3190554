// One poll of the window on the offscreen platform: the tick's two
// transactions on the simulated bus, the status table's new texts, and the
// painting that the changed cells cause.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QTableWidget>
#include <QtGlobal>

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/main_form.h"
#include "ui/qt_message_pump.h"

namespace {

// Counts the paint events that reach one widget.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// The window as uvra-demo runs it, but ticked by the benchmark instead of its timer.
struct WindowRig {
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::ControllerModel controller;
  USB usb{bus};
  ui::QtMessagePump pump;
  ui::TMainForm form{{.usb = usb, .clock = clock, .pump = pump, .reportError = [](std::string_view message) {
                        std::fprintf(stderr, "error in a handler: %.*s\n", static_cast<int>(message.size()),
                                     message.data());
                        std::abort();
                      }}};

  WindowRig() {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
    form.SetUSBTimerEnabled(false);  // the benchmark ticks
  }

  void Poll() {
    form.USBTimerTimer();
    clock.Advance(ui::TMainForm::kPollInterval);
  }
};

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
  state.counters["cells_changed_per_poll"] = static_cast<double>(changedCells) / polls;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowPollPainted)->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
