#pragma once
// Where the settings history opens: "Settings history..." in the context
// menu of the settings table, whose rows it compares and loads. The dialog
// is made the first time it opens, so until then the window holds nothing
// of it; it is a window of its own, outside the main window's tab order.

#include <QObject>

#include "ui/settings_history/settings_history_dialog.h"

class QAction;

namespace ui {

class TMainForm;

class SettingsHistoryEntry : public QObject {
 public:
  // Owned by `form`.
  SettingsHistoryEntry(TMainForm& form, SettingsHistoryServices services);

  // The context menu's entry.
  QAction* OpenAction() const { return openAction_; }
  // Shows the dialog (made first if need be), brought to the front with the
  // log read again.
  SettingsHistoryDialog& Open();
  // None until it first opens.
  SettingsHistoryDialog* Dialog() const { return dialog_; }

 private:
  TMainForm& form_;
  SettingsHistoryServices services_;
  QAction* openAction_ = nullptr;
  SettingsHistoryDialog* dialog_ = nullptr;  // owned by the form
};

}  // namespace ui
