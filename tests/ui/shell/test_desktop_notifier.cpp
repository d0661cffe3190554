// The desktop's side of the notifications: without a notification area
// nothing is shown and one line says so; the choice kept between runs.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/shell/desktop_notifier.h"
#include "ui/shell/notification_choice.h"

namespace uitest {
namespace {

TEST(DesktopNotifier, WithoutANotificationAreaSaysSoOnceAndShowsNothing) {
  // The offscreen platform has no system tray, as a bare X server has none.
  std::vector<std::string> lines;
  ui::DesktopNotifier notifier([&lines](const std::string& line) { lines.push_back(line); });
  const model::AlarmNotice notice{.kind = model::AlarmKind::Fault, .title = "BMS FAULT", .text = "Cell #1 at 3.61 V"};
  notifier.Show(notice);
  notifier.Show(notice);
  EXPECT_EQ(notifier.TrayIcon(), nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{ui::DesktopNotifier::kNoTrayLine});
}

TEST(NotificationChoice, OnUntilTurnedOffThenKeptForTheNextRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("uvra.conf"));
  {
    ui::NotificationChoice choice(file);
    EXPECT_TRUE(choice.On());
    EXPECT_EQ(choice.Store(false), QString());
    EXPECT_FALSE(choice.On());
  }
  EXPECT_FALSE(ui::NotificationChoice(file).On());
  EXPECT_EQ(ui::NotificationChoice(file).Store(true), QString());
  EXPECT_TRUE(ui::NotificationChoice(file).On());
}

TEST(NotificationChoice, AChoiceThatCannotBeStoredSaysWhere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A file where the settings' folder would be.
  QFile blocker(dir.filePath(QStringLiteral("uvra")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString file = dir.filePath(QStringLiteral("uvra/uvra.conf"));
  ui::NotificationChoice choice(file);
  const QString failure = choice.Store(false);
  EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
}

}  // namespace
}  // namespace uitest
