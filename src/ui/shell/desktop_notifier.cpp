/*
 * Shows alarm notices as tray messages through one icon, made by the first notice that finds a
 * tray and reused afterwards. Clicks do nothing until BringBackOnClick has supplied a window.
 */
#include "ui/shell/desktop_notifier.h"

#include <cstdio>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

#include "ui/app_title.h"

namespace ui {

DesktopNotifier::DesktopNotifier(Teller tell) : tell_(std::move(tell)) {
  // Show calls tell_ without a check, and calling an empty std::function would throw.
  if (!tell_) tell_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

// Defined here because the header only forward-declares QSystemTrayIcon, and unique_ptr needs the
// full type to delete it.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::Show(const model::AlarmNotice& notice) {
  // Asked each time: a desktop's panel may start after the program.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    if (!toldNoTray_) tell_(kNoTrayLine);
    toldNoTray_ = true;
    return;
  }
  if (tray_ == nullptr) {
    tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    tray_->setToolTip(QString::fromUtf8(kAppTitle));
    QObject::connect(tray_.get(), &QSystemTrayIcon::messageClicked, tray_.get(), [this] { BringBackWindow(); });
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(), [this] { BringBackWindow(); });
  }
  tray_->show();
  tray_->showMessage(QString::fromStdString(notice.title), QString::fromStdString(notice.text),
                     notice.kind == model::AlarmKind::Fault ? QSystemTrayIcon::Critical : QSystemTrayIcon::Warning,
                     kShownForMs);
}

void DesktopNotifier::BringBackWindow() {
  if (window_ == nullptr) return;
  // Clears the minimized bit alone, so a window that was maximized comes back maximized.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace ui
