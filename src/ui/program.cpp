#include "ui/program.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QScreen>

#include "link/usb.h"
#include "platform/clock.h"
#include "ui/app_title.h"
#include "ui/locale_change_forwarder.h"
#include "ui/main_form.h"
#include "ui/qt_message_pump.h"

namespace ui {
namespace {

QIcon ApplicationIcon() {
  QIcon icon(QStringLiteral(":/icons/uvra.png"));
  // The scalable picture, where the toolkit can render it.
  if (QImageReader::supportedImageFormats().contains("svg")) icon.addFile(QStringLiteral(":/icons/uvra.svg"));
  return icon;
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace

int RunProgram(int argc, char** argv, platform::HidBackend& backend) {
  QApplication app(argc, argv);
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
  CentreOnScreen(mainForm);
  mainForm.show();
  return QApplication::exec();
}

}  // namespace ui
