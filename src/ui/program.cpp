#include "ui/program.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QIcon>
#include <QImageReader>

#include "link/usb.h"
#include "platform/clock.h"
#include "ui/app_title.h"
#include "ui/display_check.h"
#include "ui/locale_change_forwarder.h"
#include "ui/main_form.h"
#include "ui/program_arguments.h"
#include "ui/qt_message_pump.h"

namespace ui {
namespace {

QIcon ApplicationIcon() {
  QIcon icon(QStringLiteral(":/icons/uvra.png"));
  // The scalable picture, where the toolkit can render it.
  if (QImageReader::supportedImageFormats().contains("svg")) icon.addFile(QStringLiteral(":/icons/uvra.svg"));
  return icon;
}

}  // namespace

int RunProgram(int argc, char** argv, platform::HidBackend& backend) {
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
  QApplication::setWindowIcon(ApplicationIcon());
  LocaleChangeForwarder localeChanges;
  app.installNativeEventFilter(&localeChanges);

  // The adapter is not opened here: the first tick of the polling cycle finds it.
  USB usb(backend);
  platform::SteadyClock clock;
  QtMessagePump pump;
  TMainForm mainForm({.usb = usb, .clock = clock, .pump = pump});
  mainForm.show();  // centred on the screen, frame included, once it has one
  return QApplication::exec();
}

}  // namespace ui
