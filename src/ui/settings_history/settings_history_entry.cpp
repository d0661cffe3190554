/*
 * Adds a context menu to the settings table and opens the history dialog from it. Open makes the
 * dialog once, then refreshes, shows and raises that same one on later calls.
 */
#include "ui/settings_history/settings_history_entry.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

#include "ui/window/main_form.h"

namespace ui {

SettingsHistoryEntry::SettingsHistoryEntry(TMainForm& form, SettingsHistoryServices services)
    : QObject(&form), form_(form), services_(std::move(services)) {
  openAction_ = new QAction(QStringLiteral("Settings history..."), this);
  connect(openAction_, &QAction::triggered, this, [this] { Open(); });
  QTableWidget& grid = *form_.SettingsStringGrid;
  grid.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&grid, &QWidget::customContextMenuRequested, this, [this, &grid](const QPoint& at) {
    QMenu menu(&grid);
    menu.addAction(openAction_);
    // A scroll area reports the position relative to its viewport, not to the whole widget.
    menu.exec(grid.viewport()->mapToGlobal(at));
  });
}

SettingsHistoryDialog& SettingsHistoryEntry::Open() {
  // Closing the dialog just hides it, so the pointer stays valid and its selection is still there
  // next time.
  if (dialog_ == nullptr) dialog_ = new SettingsHistoryDialog(form_, services_);
  dialog_->Refresh();
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return *dialog_;
}

}  // namespace ui
