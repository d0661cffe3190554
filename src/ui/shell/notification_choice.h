#pragma once
// Whether the window notifies the desktop of warnings and faults, kept
// between runs in the user's settings of the program (QSettings: on Linux
// ~/.config/uvra/uvra.conf, on Windows the registry under
// HKEY_CURRENT_USER\Software\uvra\uvra).
// Nothing stored yet: on.

#include <memory>

#include <QString>

class QSettings;

namespace ui {

class NotificationChoice {
 public:
  NotificationChoice();                              // the user's settings
  explicit NotificationChoice(const QString& file);  // an INI file of its own
  ~NotificationChoice();
  NotificationChoice(const NotificationChoice&) = delete;
  NotificationChoice& operator=(const NotificationChoice&) = delete;

  bool On() const;
  // Stores the choice at once. Empty when it is stored, else why not, in words.
  QString Store(bool on);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace ui
