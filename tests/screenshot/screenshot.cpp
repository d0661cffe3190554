// Takes the README's screenshot: the demo's window, maximized, on the
// simulated controller while it reports a warning, with a few settings texts
// that will not be written as typed, one of them still being typed. Run by
// scripts/screenshot under Xvfb with a window manager; writes the PNG given.

#include <cstdio>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>

#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/tables/grid_cells.h"
#include "ui/window/main_form.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/tables/settings_feedback.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uvra-screenshot OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  platform::SteadyClock clock;
  sim::SimulatedBus bus(clock);
  sim::ControllerModel controller;
  controller.SetTrueTemperature(42.0f);  // above the controller's warning threshold of 40 degrees
  bus.AddDevice({.path = sim::kAdapterPath,
                 .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                 .manufacturer = sim::kAdapterManufacturer,
                 .product = sim::kAdapterProduct,
                 .responder = sim::MakeResponder(controller)});
  USB usb(bus);
  ui::QtMessagePump pump;
  ui::TMainForm form({.usb = usb, .clock = clock, .pump = pump});
  form.showMaximized();

  QTimer::singleShot(2500, &form, [&] {
    form.ReadSettingsButton->click();
    QTableWidget& grid = *form.SettingsStringGrid;
    const auto edit = [&](int row, const char* text) {
      ui::SetCellString(grid, 1, row, text);
      form.Feedback().ShowUnwritten(row);
    };
    edit(0, "3,55");
    edit(2, "3.15");
    edit(4, "300");
    ui::SetCellString(grid, 1, 12, "13.2 V");
    // An edit under way in row 7: its editor is marked as the text is typed.
    grid.setFocus();
    grid.setCurrentCell(7, 1);
    for (const QChar ch : QStringLiteral("70000")) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
  });
  // What the mark of row 4 says, as its tooltip shows it.
  QTimer::singleShot(4000, &form, [&] {
    QTableWidget& grid = *form.SettingsStringGrid;
    const QRect cell = grid.visualItemRect(grid.item(4, 1));
    QToolTip::showText(grid.viewport()->mapToGlobal(cell.bottomLeft() + QPoint(24, 2)), grid.item(4, 1)->toolTip(),
                       grid.viewport());
  });
  QTimer::singleShot(9800, &form, [&] {
    const QPixmap shot = form.screen()->grabWindow(0);
    const bool saved = shot.save(output, "PNG");
    if (!saved) std::fprintf(stderr, "uvra-screenshot: cannot write %s\n", argv[1]);
    QApplication::exit(saved ? 0 : 1);
  });
  return QApplication::exec();
}
