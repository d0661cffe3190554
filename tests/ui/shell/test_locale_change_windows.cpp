// On Windows the window re-reads the decimal separator when the system
// announces a change of the regional settings, and only then.

#include <windows.h>

#include <QLocale>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/shell/locale_change_forwarder.h"

namespace uitest {
namespace {

// Passes hand-made WM_SETTINGCHANGE messages straight to the forwarder's native event filter and
// checks which of them change the form's separator. The message holds only a pointer to the area
// name, so the string must outlive the delivery.
MSG SettingChange(const wchar_t* area) {
  MSG msg{};
  msg.message = WM_SETTINGCHANGE;
  msg.lParam = reinterpret_cast<LPARAM>(area);
  return msg;
}

class WindowsLocaleChange : public ::testing::Test {
 protected:
  // The default locale is process-wide; original_ took it before the test body changed it.
  void TearDown() override { QLocale::setDefault(original_); }
  bool Deliver(MSG msg) {
    qintptr result = 0;
    return forwarder_.nativeEventFilter("windows_generic_MSG", &msg, &result);
  }

 private:
  QLocale original_;
  ui::LocaleChangeForwarder forwarder_;
};

TEST_F(WindowsLocaleChange, RegionalSettingsMessageMakesTheWindowRereadTheSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  FormRig rig;
  ASSERT_EQ(rig.form.DecimalSeparator(), ',');
  // The form keeps ',' from its start, so a later '.' proves a re-read.
  QLocale::setDefault(QLocale::c());

  EXPECT_FALSE(Deliver(SettingChange(L"ImmersiveColorSet")));
  EXPECT_FALSE(Deliver(SettingChange(nullptr)));
  EXPECT_EQ(rig.form.DecimalSeparator(), ',') << "another setting changed";

  EXPECT_FALSE(Deliver(SettingChange(L"intl"))) << "Qt must still see the message";
  EXPECT_EQ(rig.form.DecimalSeparator(), '.');
}

}  // namespace
}  // namespace uitest
