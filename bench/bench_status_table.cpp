// The status table's cell painter against the standard one: a poll of the
// window on the offscreen platform at the design size (the tick's two
// transactions, the table's new texts and the repaint of the changed cells),
// and the whole table repainted, each with the window's own delegate
// (/0) and with a plain QStyledItemDelegate (/1). The difference between the
// two is what the window's delegate saves per poll. The window draws with
// Qt's own delegate since its kept layouts (72 against 124 us a poll) and
// glyph runs (51 us a poll with both) saved too little for their code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/window/main_form.h"

namespace {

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
  QStyledItemDelegate standard;

  explicit WindowRig(std::int64_t delegate) {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
    form.SetUSBTimerEnabled(false);  // the benchmark ticks
    if (delegate == 1) form.StateStringGrid->setItemDelegate(&standard);
    form.show();
    for (int i = 0; i < 3; ++i) Poll();
  }

  void Poll() {
    form.USBTimerTimer();
    clock.Advance(ui::TMainForm::kPollInterval);
    QCoreApplication::processEvents();
  }
};

void NameDelegates(benchmark::internal::Benchmark* bench) {
  bench->ArgName("standard_delegate")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}

// One poll: what the window spends at each tick, the table's repaint included.
void BM_StatusTablePoll(benchmark::State& state) {
  WindowRig rig(state.range(0));
  long changedCells = 0;
  QObject::connect(rig.form.StateStringGrid->model(), &QAbstractItemModel::dataChanged,
                   [&changedCells](const QModelIndex& first, const QModelIndex& last) {
                     changedCells += (last.row() - first.row() + 1) * (last.column() - first.column() + 1);
                   });
  for (auto _ : state) rig.Poll();
  state.counters["cells_changed_per_poll"] = static_cast<double>(changedCells) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusTablePoll)->Apply(NameDelegates);

// The whole table repainted after a poll: every cell's text drawn, which
// shows the painter's cost per cell without the rest of the poll.
void BM_StatusTableRepaint(benchmark::State& state) {
  WindowRig rig(state.range(0));
  QWidget* viewport = rig.form.StateStringGrid->viewport();
  int poll = 0;
  for (auto _ : state) {
    // A new poll's texts every 16 repaints, as a reading comes back often.
    if (++poll % 16 == 0) {
      rig.form.USBTimerTimer();
      rig.clock.Advance(ui::TMainForm::kPollInterval);
    }
    viewport->repaint();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusTableRepaint)->Apply(NameDelegates);

// The offscreen platform's screen at 1920 x 1080, as bench_window_poll has it.
void UseFullHdOffscreenScreen() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  const QString path = QDir::temp().filePath(QStringLiteral("uvra-bench-offscreen-screen.json"));
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

// With --grab DIR, no benchmark runs: the window after a hundred polls goes
// to DIR/window.png and its status table, with a selection and the focus, to
// DIR/table-selected.png, so that two builds' pictures can be compared.
int GrabWindow(const QString& dir) {
  WindowRig rig(0);
  for (int i = 0; i < 100; ++i) rig.Poll();
  bool saved = rig.form.grab().save(dir + QStringLiteral("/window.png"));
  QTableWidget& grid = *rig.form.StateStringGrid;
  grid.setFocus();
  grid.setCurrentCell(4, 1);
  grid.setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 1), true);
  QCoreApplication::processEvents();
  saved = grid.grab().save(dir + QStringLiteral("/table-selected.png")) && saved;
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  UseFullHdOffscreenScreen();
  QApplication app(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--grab") return GrabWindow(QString::fromLocal8Bit(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
