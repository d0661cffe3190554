#pragma once
// The list of the events the history chart marks: time, kind and detail, one
// row each, filtered by kind, saved as CSV. A double-click moves the chart's
// view to the event. The event selected shows the status table's twelve rows
// as the last reply before it (in its run) left them.
//
// Not modal: the window goes on polling and the list takes new events in as
// they are logged.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "model/journal/journal.h"
#include "ui/chart/history_chart.h"
#include "ui/message_box.h"
#include "ui/save_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {

class EventListDialog : public QDialog {
  Q_OBJECT

 public:
  struct Services {
    std::function<char()> separator;  // the locale's decimal separator
    MessageReporter showMessage;      // when the file cannot be saved
    SavePathAsker askSavePath = AskSavePath;
  };

  EventListDialog(HistoryChart& chart, Services services, QWidget* parent);

  QComboBox* KindFilter = nullptr;  // "All kinds", then every kind
  QTableWidget* Table = nullptr;    // time, kind, detail
  QLabel* SnapshotTitle = nullptr;  // which reply the snapshot shows
  QTableWidget* Snapshot = nullptr;  // the status table's twelve rows
  QPushButton* SaveButton = nullptr;

  // Only events of `kind`; none: all of them.
  void ShowOnly(std::optional<model::JournalEvent> kind);
  // The chart's events listed, by index into its list, in the table's order.
  const std::vector<std::size_t>& Listed() const { return listed_; }
  // The events listed, as CSV; a message box says what failed.
  bool SaveCsv(const QString& path);
  // As a double-click on row `row` does.
  void GoTo(int row);

 private:
  void Refill();
  void ShowSnapshot(int row);
  void AskAndSave();

  HistoryChart& chart_;
  Services services_;
  std::optional<model::JournalEvent> kind_;
  std::vector<std::size_t> listed_;
};

}  // namespace ui
