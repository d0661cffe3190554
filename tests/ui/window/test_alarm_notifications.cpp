// Desktop notifications from the window: one when a warning or a fault
// begins, naming its cause, and the chart's menu choice that turns them off,
// kept for the next run.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "ui/chart/history_chart.h"

namespace uitest {
namespace {

const QString kChoice = QStringLiteral("Notify of warnings and faults");

// The chart's context menu, opened from the menu key: its entries' texts, and
// with `choose` that entry triggered; otherwise closed unchosen. The choice's
// check as the menu showed it.
struct MenuSeen {
  QStringList offered;
  std::optional<bool> choiceChecked;
};
MenuSeen OpenChartMenu(ui::TMainForm& form, const QString& choose = {}) {
  MenuSeen seen;
  QTimer::singleShot(0, [&seen, &choose] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      seen.offered << action->text();
      if (action->text() == kChoice) seen.choiceChecked = action->isCheckable() && action->isChecked();
      if (!choose.isEmpty() && action->text() == choose) chosen = action;
    }
    if (chosen != nullptr) {
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      menu->close();
    }
  });
  const QPoint at = form.Chart->PlotRect().center();
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, form.Chart->mapToGlobal(at));
  QApplication::sendEvent(form.Chart, &menuKey);
  return seen;
}

// A battery at rest and cool, polled a few times, the chart in view.
void Start(FormRig& r) {
  r.controller.drifting = false;
  r.controller.SetTrueTemperature(25);
  r.AddAdapter();
  r.form.showMaximized();
  r.Ticks(3);
}

class AlarmNotificationsTest : public ::testing::Test {
 protected:
  AlarmNotificationsTest() { Start(rig); }
  FormRig rig;
};

TEST_F(AlarmNotificationsTest, OneNoticeWhenAWarningBeginsAndOneWhenAFaultFollows) {
  ASSERT_TRUE(rig.notices.empty());
  rig.controller.SetTrueTemperature(45);  // over the controller's warning threshold, 40 °C
  rig.Ticks(2);  // the block of the status request before is the first with the flag
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0].kind, model::AlarmKind::Warning);
  EXPECT_EQ(rig.notices[0].title, "BMS WARNING");
  // No settings read yet: the thresholds are not known, so both possible causes are named.
  EXPECT_NE(rig.notices[0].text.find("; battery temperature 45 \u00B0C"), std::string::npos) << rig.notices[0].text;
  EXPECT_EQ(rig.notices[0].text.rfind("Highest cell #", 0), 0u) << rig.notices[0].text;
  rig.Ticks(20);
  EXPECT_EQ(rig.notices.size(), 1u);

  // With the thresholds read, the fault names its cause.
  rig.form.ReadSettingsButtonClick();
  ASSERT_TRUE(rig.reportedErrors.empty());
  rig.controller.SetTrueTemperature(55);
  rig.Ticks(3);
  ASSERT_EQ(rig.notices.size(), 2u);
  EXPECT_EQ(rig.notices[1].kind, model::AlarmKind::Fault);
  EXPECT_EQ(rig.notices[1].text, "Battery temperature 55 \u00B0C, fault at 50 \u00B0C");
  rig.Ticks(20);
  EXPECT_EQ(rig.notices.size(), 2u);
  // A controller that stops answering ends no period.
  rig.controller.answering = false;
  rig.Ticks(3);
  rig.controller.answering = true;
  rig.Ticks(3);
  EXPECT_EQ(rig.notices.size(), 2u);
}

TEST_F(AlarmNotificationsTest, TheChartsMenuTurnsThemOffAndOnAndTheChoiceIsStored) {
  MenuSeen seen = OpenChartMenu(rig.form);
  EXPECT_TRUE(seen.offered.contains(kChoice)) << seen.offered.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(seen.choiceChecked, true);
  EXPECT_TRUE(rig.form.NotificationsOn());

  seen = OpenChartMenu(rig.form, kChoice);
  EXPECT_FALSE(rig.form.NotificationsOn());
  EXPECT_EQ(rig.storedNotificationChoice, false);
  rig.controller.SetTrueTemperature(45);
  rig.Ticks(5);
  EXPECT_TRUE(rig.notices.empty());
  EXPECT_EQ(OpenChartMenu(rig.form).choiceChecked, false);

  // Turned on during the warning: it was there before, so it is no new one to tell.
  OpenChartMenu(rig.form, kChoice);
  EXPECT_TRUE(rig.form.NotificationsOn());
  EXPECT_EQ(rig.storedNotificationChoice, true);
  rig.Ticks(5);
  EXPECT_TRUE(rig.notices.empty());
  rig.controller.SetTrueTemperature(55);
  rig.Ticks(3);
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0].kind, model::AlarmKind::Fault);
}

TEST(AlarmNotificationsChoice, TurnedOffInARunBeforeStaysOff) {
  FormRig rig(FormRig::NotificationsTurnedOff{});
  Start(rig);
  EXPECT_FALSE(rig.form.NotificationsOn());
  EXPECT_EQ(OpenChartMenu(rig.form).choiceChecked, false);
  rig.controller.SetTrueTemperature(55);
  rig.Ticks(5);
  EXPECT_TRUE(rig.notices.empty());
  EXPECT_FALSE(rig.storedNotificationChoice.has_value()) << "nothing is stored that was not chosen";
}

TEST(AlarmNotificationsChoice, NotOfferedWhereTheWindowCannotNotify) {
  platform::ManualClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::Off};
  USB usb{bus};
  ScriptedPump pump{clock};
  ui::TMainForm form({.usb = usb, .clock = clock, .pump = pump});
  form.showMaximized();
  EXPECT_FALSE(form.NotificationsOn());
  const MenuSeen seen = OpenChartMenu(form);
  EXPECT_FALSE(seen.offered.isEmpty());
  EXPECT_FALSE(seen.offered.contains(kChoice));
}

}  // namespace
}  // namespace uitest
