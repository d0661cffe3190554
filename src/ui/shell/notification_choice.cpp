/*
 * Keeps one on-or-off choice in a QSettings store, either the user's native one or a given INI
 * file. Store writes the value through and turns the resulting status into text for the user.
 */
#include "ui/shell/notification_choice.h"

#include <QSettings>

namespace ui {
namespace {

const QString kKey = QStringLiteral("chart/notify_warnings_and_faults");

}  // namespace

NotificationChoice::NotificationChoice()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("uvra"),
                                            QStringLiteral("uvra"))) {}

NotificationChoice::NotificationChoice(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

NotificationChoice::~NotificationChoice() = default;

bool NotificationChoice::On() const { return settings_->value(kKey, true).toBool(); }

QString NotificationChoice::Store(bool on) {
  settings_->setValue(kKey, on);
  // setValue may leave the value in memory; sync writes it out now, so the status read next covers
  // that write.
  settings_->sync();
  switch (settings_->status()) {
    case QSettings::NoError:
      return {};
    case QSettings::AccessError:
      return QStringLiteral("%1 cannot be written").arg(settings_->fileName());
    case QSettings::FormatError:
      return QStringLiteral("%1 is not a settings file").arg(settings_->fileName());
  }
  return {};
}

}  // namespace ui
