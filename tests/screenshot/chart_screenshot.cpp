// Takes the README's chart screenshot: the demo's window, maximized, after
// three simulated hours of the demo battery's charge and rest cycles, the
// pointer over the chart for its read-out. The hours pass on a clock that
// the program moves on, so the picture takes seconds. Run by
// scripts/screenshot under Xvfb with a window manager; writes the PNG given.

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/chart/history_chart.h"
#include "ui/window/main_form.h"
#include "ui/shell/qt_message_pump.h"

namespace {

// Real time plus whatever the program has moved it on by; a wait moves it
// on instead of sleeping.
class DrivenClock final : public platform::Clock {
 public:
  platform::TimePoint Now() const override { return std::chrono::steady_clock::now() + shift_; }
  void SleepUntil(platform::TimePoint deadline) override {
    if (deadline > Now()) shift_ += deadline - Now();
  }
  void Advance(platform::Duration by) { shift_ += by; }

 private:
  platform::Duration shift_{};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uvra-chart-screenshot OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  DrivenClock clock;
  sim::SimulatedBus bus(clock);
  sim::ControllerModel controller;
  controller.StartChargeCycle(1);
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = sim::MakeResponder(controller)});
  USB usb(bus);
  ui::QtMessagePump pump;
  ui::TMainForm form({.usb = usb, .clock = clock, .pump = pump});

  // Three hours of polls, with the adapter pulled out for two minutes in between.
  constexpr int kPolls = 3 * 3600 * 10 / 8;
  for (int i = 0; i < kPolls; ++i) {
    controller.answering = i < 9000 || i > 9150;
    form.USBTimerTimer();
    clock.Advance(ui::TMainForm::kPollInterval);
  }
  form.Chart->SetSpan(ui::HistoryChart::kAll);
  form.showMaximized();

  QTimer::singleShot(2500, &form, [&] {
    const QRect plot = form.Chart->PlotRect();
    QTest::mouseMove(form.Chart, QPoint(plot.left() + plot.width() * 61 / 100, plot.center().y()));
  });
  QTimer::singleShot(3500, &form, [&] {
    const QPixmap shot = form.screen()->grabWindow(0);
    const bool saved = shot.save(output, "PNG");
    if (!saved) std::fprintf(stderr, "uvra-chart-screenshot: cannot write %s\n", argv[1]);
    QApplication::exit(saved ? 0 : 1);
  });
  return QApplication::exec();
}
