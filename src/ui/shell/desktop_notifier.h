#pragma once
// Notifications on the desktop, through the system tray: Qt sends them to
// the desktop's notification service where there is one (the freedesktop
// service on Linux desktops, the action centre on Windows), else shows a
// balloon at the tray icon. The icon appears with the first notification
// and stays as a reminder; a click on it or on a notification brings the
// window back. Where the desktop has no tray, nothing is shown, and one line
// on standard error says so, once.

#include <functional>
#include <memory>
#include <string>

#include "model/status/alarm_notices.h"

class QSystemTrayIcon;
class QWidget;

namespace ui {

class DesktopNotifier {
 public:
  using Teller = std::function<void(const std::string& line)>;
  // `tell` writes the one line (to standard error by default).
  explicit DesktopNotifier(Teller tell = {});
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void Show(const model::AlarmNotice& notice);
  // The window a click on the icon or a notification brings back.
  void BringBackOnClick(QWidget& window) { window_ = &window; }
  // The tray icon once a notification has been shown; null before, and where there is no tray.
  const QSystemTrayIcon* TrayIcon() const { return tray_.get(); }

  static constexpr int kShownForMs = 15000;
  static constexpr const char* kNoTrayLine =
      "the desktop has no notification area: warnings and faults are not notified";

 private:
  void BringBackWindow();

  QWidget* window_ = nullptr;
  Teller tell_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  bool toldNoTray_ = false;
};

}  // namespace ui
