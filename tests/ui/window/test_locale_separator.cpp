// The window reads the locale's decimal separator at start and again when
// the locale changes.

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/window/locale_separator.h"

namespace uitest {
namespace {

// Checks that the decimal separator follows Qt's process-wide default locale: first as the free
// function reports it, then as a window holds it, which keeps its copy until a LocaleChange event
// arrives. The tests replace that default, so the fixture remembers the one it found and TearDown
// restores it for later tests.
class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override { QLocale::setDefault(original_); }
  static void Announce(QWidget& window) {
    // sendEvent delivers before it returns, so a stack event is enough and the caller can check
    // the result at once.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&window, &change);
  }

 private:
  // Default-constructed, so it copies the default locale in force before the test body changes it.
  QLocale original_;
};

TEST_F(LocaleTest, SeparatorOfEachLocale) {
  struct Case {
    QLocale locale;
    char separator;
  };
  const Case cases[] = {
      {QLocale::c(), '.'},
      {QLocale(QLocale::German, QLocale::Germany), ','},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), '.'},
      // Arabic writes a separator outside ASCII, which single-byte texts cannot hold.
      {QLocale(QLocale::Arabic, QLocale::Egypt), '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    EXPECT_EQ(ui::LocaleDecimalSeparator(), c.separator);
  }
}

TEST_F(LocaleTest, ReadAtStartAndOnEveryChange) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  FormRig rig;
  EXPECT_EQ(rig.form.DecimalSeparator(), ',');

  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(rig.form.DecimalSeparator(), ',') << "kept until the change is announced";
  Announce(rig.form);
  EXPECT_EQ(rig.form.DecimalSeparator(), '.');

  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  Announce(rig.form);
  EXPECT_EQ(rig.form.DecimalSeparator(), ',');
}

}  // namespace
}  // namespace uitest
