#include "ui/shell/locale_change_forwarder.h"

#ifdef _WIN32
#include <windows.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cwchar>

namespace ui {
namespace {

// The system broadcasts WM_SETTINGCHANGE for many settings; "intl" names the
// regional ones, the decimal symbol among them. Each top-level window of the
// program gets the broadcast; re-reading the separator twice does no harm.
bool IsRegionalSettingsChange(const MSG& msg) {
  if (msg.message != WM_SETTINGCHANGE || msg.lParam == 0) return false;
  return std::wcscmp(reinterpret_cast<const wchar_t*>(msg.lParam), L"intl") == 0;
}

}  // namespace

bool LocaleChangeForwarder::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType == "windows_generic_MSG" && IsRegionalSettingsChange(*static_cast<const MSG*>(message))) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QEvent change(QEvent::LocaleChange);
      QCoreApplication::sendEvent(window, &change);
    }
  }
  return false;
}

}  // namespace ui

#else

namespace ui {

// Qt announces locale changes itself here.
bool LocaleChangeForwarder::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

}  // namespace ui

#endif
