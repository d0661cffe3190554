#include "ui/shell/qt_message_pump.h"

#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace ui {

void QtMessagePump::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtMessagePump::ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) {
  const auto remaining = deadline - clock.Now();
  if (remaining > platform::Duration::zero()) {
    QEventLoop loop;
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);
    QObject::connect(&alarm, &QTimer::timeout, &loop, &QEventLoop::quit);
    alarm.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
    // Returns at the deadline, or at once when the application is ending;
    // either way the sleep below finishes the wait without spinning.
    loop.exec();
  }
  clock.SleepUntil(deadline);
}

}  // namespace ui
