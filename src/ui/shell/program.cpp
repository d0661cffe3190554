#include "ui/shell/program.h"

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <optional>

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "link/usb.h"
#include "platform/clock.h"
#include "ui/app_title.h"
#include "ui/message_box.h"
#include "ui/settings_history/settings_history_entry.h"
#ifndef _WIN32
#include "ui/shell/close_on_termination.h"
#endif
#include "ui/shell/desktop_notifier.h"
#include "ui/shell/display_check.h"
#include "ui/shell/locale_change_forwarder.h"
#include "ui/shell/logged_events.h"
#include "ui/shell/notification_choice.h"
#include "ui/shell/program_arguments.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/shell/window_log.h"
#include "ui/shell/window_past.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

// A reader of `format` only. Without format detection, Qt asks no image
// format plug-in that does not name `format`: asking them all would load
// every installed plug-in (and its libraries) at each start.
std::unique_ptr<QImageReader> ReaderOf(const QString& path, const char* format) {
  auto reader = std::make_unique<QImageReader>(path, format);
  reader->setAutoDetectImageFormat(false);
  return reader;
}

QIcon ApplicationIcon() {
  // PNG is built into Qt.
  QIcon icon(QPixmap::fromImage(ReaderOf(QStringLiteral(":/icons/uvra.png"), "png")->read()));
  // The scalable picture, where a plug-in can render it.
  const QString svg = QStringLiteral(":/icons/uvra.svg");
  if (ReaderOf(svg, "svg")->canRead()) icon.addFile(svg);
  return icon;
}

}  // namespace

int RunProgram(int argc, char** argv, platform::HidBackend& backend, store::LogKind log) {
  // Qt would abort without a display; the user is told in one line instead.
  if (const auto noDisplay = NoDisplayMessage(argc > 0 ? argv[0] : nullptr, [](const char* name) {
        return std::getenv(name);
      })) {
    std::fprintf(stderr, "%s\n", noDisplay->c_str());
    return 1;
  }
  // The program takes no command-line arguments: Qt is handed the program's
  // name only, so that its own options (-reverse, -qwindowtitle, ...) do nothing.
  ProgramNameOnly arguments(argc, argv);
  QApplication app(arguments.argc, arguments.argv.data());
  const QString title = QString::fromUtf8(kAppTitle);
  QApplication::setApplicationName(QStringLiteral("uvra"));
  QApplication::setApplicationDisplayName(title);
  LocaleChangeForwarder localeChanges;
  app.installNativeEventFilter(&localeChanges);

  // The adapter is not opened here: the first tick of the polling cycle finds it.
  USB usb(backend);
  platform::SteadyClock clock;
  QtMessagePump pump;
  // The writer's thread waits for the first row, which the first poll
  // brings: the file is opened only once the window is mapped and polling.
  WindowLog bench(log);
  // This run's rows are stamped from here on: the chart's past and the
  // events read from the file end here; this run's events reach the chart
  // as they are logged.
  const model::WallTime runBegan =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  // A warning or fault that begins while nobody looks, on the desktop; the
  // chart's menu turns it off for this and later runs.
  const std::string program = ProgramName(log);
  DesktopNotifier desktop(
      [&program](const std::string& line) { std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str()); });
  NotificationChoice notificationChoice;
  // Shown centred on the screen, frame included, once it has one. It is
  // mapped before its components are made, so that the window manager frames
  // it meanwhile; its first paint shows it complete.
  TMainForm mainForm({.usb = usb,
                      .clock = clock,
                      .pump = pump,
                      .beforeComponents = [](QWidget& window) { window.show(); },
                      .journal = bench.Journal(),
                      .program = program,
                      .simulatedController = log == store::LogKind::Demo,
                      .notifications = {.show = [&desktop](const model::AlarmNotice& notice) { desktop.Show(notice); },
                                        .loadChoice = [&notificationChoice] { return notificationChoice.On(); },
                                        .storeChoice =
                                            [&notificationChoice](bool on) {
                                              const QString failure = notificationChoice.Store(on);
                                              if (failure.isEmpty()) return;
                                              const QString text =
                                                  QStringLiteral("The choice of notifications holds for this run only: ") +
                                                  failure;
                                              ShowMessageBox(text.toStdString());
                                            }}});
  desktop.BringBackOnClick(mainForm);
#ifndef _WIN32
  // Logout, shutdown and a closed terminal close the window as its close
  // button does, after a settings write that runs.
  CloseOnTermination closeOnTermination(mainForm);
#endif
  bench.ShowNoticesWith([&mainForm](const QString& text) { mainForm.ShowLogNotice(text); });
  // The logged settings blocks, from the settings table's context menu; owned by the window.
  new SettingsHistoryEntry(mainForm, {.logFile = bench.File()});
  // The chart's past, read once the first frame is painted.
  WindowPast past(mainForm, {.file = bench.File(),
                             .before = runBegan,
                             .adapterPath = [&usb] { return usb.AdapterConnected() ? usb.OpenedAdapter().path : ""; },
                             .vfs = {}});
  std::optional<LoggedEvents> pastEvents;
  if (bench.File()) pastEvents.emplace(*bench.File(), runBegan - kLoggedEventsReach, runBegan, *mainForm.Chart);
  // The icon is read once the window is mapped: reading an image makes Qt
  // look through its image format plug-ins, which the map need not wait for
  // (the first paint looks through them anyway). The window manager takes
  // the icon up when it changes.
  QApplication::setWindowIcon(ApplicationIcon());
  return QApplication::exec();
}

}  // namespace ui
