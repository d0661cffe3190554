#pragma once
// Tells the windows when the user changes the regional settings on Windows.
// Qt announces such a change with QEvent::LocaleChange on other systems, but
// on Windows it leaves the system's WM_SETTINGCHANGE for "intl" unanswered;
// this filter turns that message into a QEvent::LocaleChange for every
// top-level widget, so the window re-reads the decimal separator there too.
// Elsewhere it lets every message pass untouched.

#include <QAbstractNativeEventFilter>
#include <QByteArray>

namespace ui {

class LocaleChangeForwarder final : public QAbstractNativeEventFilter {
 public:
  // Never consumes a message: Qt still handles the settings change itself.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};

}  // namespace ui
