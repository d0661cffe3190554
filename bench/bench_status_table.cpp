// The status table's cell painter against the standard one: a poll of the
// window on the offscreen platform at the design size (the tick's two
// transactions, the table's new texts and the repaint of the changed cells),
// and the whole table repainted, each with the window's own delegate
// (/0) and with a plain QStyledItemDelegate (/1). The difference between the
// two is what the window's delegate saves per poll.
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
#include "simulated_window.h"

namespace {

// The simulated window, drawn by its own delegate (0) or the standard one (1),
// shown and polled three times; each poll with the repaint it leaves.
struct WindowRig : bench::SimulatedWindow {
  QStyledItemDelegate standard;

  explicit WindowRig(std::int64_t delegate) {
    if (delegate == 1) form.StateStringGrid->setItemDelegate(&standard);
    form.show();
    for (int i = 0; i < 3; ++i) Poll();
  }

  void Poll() {
    SimulatedWindow::Poll();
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
