#include "ui/events/event_list_dialog.h"

#include <sstream>
#include <string>

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/status/status_texts.h"
#include "ui/events/event_list_csv.h"
#include "ui/whole_file_save.h"

namespace ui {
namespace {

QString LocalTime(model::WallTime time) {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count())
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QTableWidgetItem* Item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

EventListDialog::EventListDialog(HistoryChart& chart, Services services, QWidget* parent)
    : QDialog(parent), chart_(chart), services_(std::move(services)) {
  setWindowTitle(QStringLiteral("Events"));
  setModal(false);
  resize(760, 560);

  KindFilter = new QComboBox(this);
  KindFilter->addItem(QStringLiteral("All kinds"));
  for (int k = 0; k < model::kJournalEventCount; ++k) {
    KindFilter->addItem(EventKindText(static_cast<model::JournalEvent>(k)), k);
  }
  SaveButton = new QPushButton(QStringLiteral("Save as CSV..."), this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Kind:"), this));
  top->addWidget(KindFilter);
  top->addStretch();
  top->addWidget(SaveButton);

  Table = new QTableWidget(0, 3, this);
  Table->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("Detail")});
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->verticalHeader()->hide();
  Table->horizontalHeader()->setStretchLastSection(true);

  SnapshotTitle = new QLabel(this);
  Snapshot = new QTableWidget(static_cast<int>(model::kStatusRowCount), 2, this);
  Snapshot->horizontalHeader()->hide();
  Snapshot->verticalHeader()->hide();
  Snapshot->horizontalHeader()->setStretchLastSection(true);
  for (std::size_t r = 0; r < model::kStatusRowCount; ++r) {
    Snapshot->setItem(static_cast<int>(r), 0, Item(QString::fromUtf8(model::kStatusLabels[r])));
    Snapshot->setItem(static_cast<int>(r), 1, Item(QString()));
  }
  Snapshot->resizeColumnToContents(0);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Table, 3);
  layout->addWidget(SnapshotTitle);
  layout->addWidget(Snapshot, 2);

  connect(KindFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
    kind_ = index <= 0 ? std::nullopt
                       : std::optional(static_cast<model::JournalEvent>(KindFilter->itemData(index).toInt()));
    Refill();
  });
  connect(Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GoTo(row); });
  connect(Table, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { ShowSnapshot(row); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { AskAndSave(); });
  connect(&chart_, &HistoryChart::EventsChanged, this, [this] { Refill(); });
  Refill();
}

void EventListDialog::ShowOnly(std::optional<model::JournalEvent> kind) {
  KindFilter->setCurrentIndex(kind ? KindFilter->findData(static_cast<int>(*kind)) : 0);
}

void EventListDialog::Refill() {
  // The event selected stays selected when it is still listed.
  const int current = Table->currentRow();
  // The selected event's index, or none (kNone).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t selected =
      current >= 0 && current < static_cast<int>(listed_.size()) ? listed_[static_cast<std::size_t>(current)] : kNone;
  const std::vector<ChartEvent>& events = chart_.Events().All();
  listed_.clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!kind_ || events[i].kind == *kind_) listed_.push_back(i);
  }
  Table->setUpdatesEnabled(false);
  Table->setRowCount(static_cast<int>(listed_.size()));
  int reselect = -1;
  for (std::size_t row = 0; row < listed_.size(); ++row) {
    const ChartEvent& event = events[listed_[row]];
    const int r = static_cast<int>(row);
    Table->setItem(r, 0, Item(LocalTime(event.time)));
    Table->setItem(r, 1, Item(EventKindText(event.kind)));
    Table->setItem(r, 2, Item(EventDetailText(event.detail)));
    if (selected != kNone && listed_[row] == selected) reselect = r;
  }
  Table->setUpdatesEnabled(true);
  Table->resizeColumnToContents(0);
  Table->resizeColumnToContents(1);
  if (reselect >= 0) {
    Table->setCurrentCell(reselect, 0);
  } else {
    Table->setCurrentCell(-1, -1);
    ShowSnapshot(-1);
  }
}

void EventListDialog::ShowSnapshot(int row) {
  const ChartEvent* event = row >= 0 && row < static_cast<int>(listed_.size())
                                ? &chart_.Events().All()[listed_[static_cast<std::size_t>(row)]]
                                : nullptr;
  if (event != nullptr && event->sample) {
    SnapshotTitle->setText(QStringLiteral("Status at ") + LocalTime(event->sampleTime) +
                           QStringLiteral(", the last reply before the event"));
    const auto texts = model::StatusTexts(*event->sample, services_.separator());
    for (std::size_t r = 0; r < texts.size(); ++r) {
      Snapshot->item(static_cast<int>(r), 1)->setText(QString::fromStdString(texts[r]));
    }
    return;
  }
  SnapshotTitle->setText(event != nullptr ? QStringLiteral("No reply logged before this event in its run")
                                          : QStringLiteral("Select an event to see the status before it"));
  for (int r = 0; r < Snapshot->rowCount(); ++r) Snapshot->item(r, 1)->setText(QString());
}

void EventListDialog::GoTo(int row) {
  if (row < 0 || row >= static_cast<int>(listed_.size())) return;
  chart_.ShowAt(chart_.Events().All()[listed_[static_cast<std::size_t>(row)]].time);
}

void EventListDialog::AskAndSave() {
  const QString path = services_.askSavePath(
      this, {SaveButton->text(), QStringLiteral("uvra-events"), QStringLiteral("csv"), QStringLiteral("CSV files (*.csv)")});
  if (!path.isEmpty()) SaveCsv(path);
}

bool EventListDialog::SaveCsv(const QString& path) {
  std::ostringstream text;
  WriteEventsCsv(text, chart_.Events().All(), listed_);
  const std::string bytes = text.str();
  const QString reason = SaveWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!reason.isEmpty()) {
    services_.showMessage(("Events not saved: " + reason + " (" + path + ")").toStdString());
    return false;
  }
  return true;
}

}  // namespace ui
