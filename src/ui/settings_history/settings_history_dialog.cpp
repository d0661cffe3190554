/*
 * Lists logged settings blocks and compares the selected ones, with each other or with the live
 * settings table. Refresh reads the log into listing_, FillList shows it and SelectBlocks restores
 * the selection, which ends in Compare. A row number in BlockList is also the index into
 * listing_.blocks, so the two have to change together; filling_ keeps selection signals from
 * starting a comparison while they are out of step. Compare then hands its result to
 * ShowComparison, or calls ClearComparison when neither one nor two blocks are selected.
 */
#include "ui/settings_history/settings_history_dialog.h"

#include <algorithm>
#include <set>

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/settings/settings_texts.h"
#include "ui/feedback_colours.h"
#include "ui/settings_history/load_into_table.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/table_rows.h"
#include "ui/window/main_form.h"

namespace ui {
namespace {

// The values are the column indexes that FillList writes to, so their order must match the headers
// the constructor gives BlockList.
enum ListColumn { kTime, kDirection, kOutcome, kSession, kAdapter, kListColumns };

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString LocalTime(model::WallTime utc) {
  return QDateTime::fromMSecsSinceEpoch(utc.time_since_epoch().count()).toLocalTime().toString(
      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::string Name(const LoggedSettingsBlock& logged) { return "block #" + std::to_string(logged.id); }

// A column title: the block's number, direction and time.
QString Title(const LoggedSettingsBlock& logged) {
  // Both texts go in through one arg call, which replaces in a single pass: a "%3" inside the
  // direction would stay as it is instead of being taken for the time's place.
  return QStringLiteral("#%1 %2 %3")
      .arg(logged.id)
      .arg(Text(logged.direction), LocalTime(logged.utc));
}

// Leaves out Qt::ItemIsEditable, so the cell can be selected but not typed into. The caller owns
// the item until setItem hands it to a table.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// The table starts without rows and belongs to `parent`, which deletes it.
QTableWidget* MakeTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

// `form` becomes the Qt parent and is also kept as a reference, so it has to outlive the dialog.
// The widgets are all made before the signals are connected, because Compare, called at the end,
// uses most of them.
SettingsHistoryDialog::SettingsHistoryDialog(TMainForm& form, SettingsHistoryServices services)
    : QDialog(&form), form_(form), services_(std::move(services)) {
  setWindowTitle(QStringLiteral("Settings history"));
  setModal(false);
  setSizeGripEnabled(true);

  StatusLine = new QLabel(this);
  StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  BlockList = MakeTable(this, {QStringLiteral("Time"), QStringLiteral("Direction"), QStringLiteral("Outcome"),
                               QStringLiteral("Session"), QStringLiteral("Adapter")});
  BlockList->setSelectionBehavior(QAbstractItemView::SelectRows);
  BlockList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CompareTitle = new QLabel(this);
  CompareTitle->setWordWrap(true);
  Comparison = MakeTable(this, {QStringLiteral("Setting"), QString(), QString()});
  Comparison->setSelectionMode(QAbstractItemView::NoSelection);
  Comparison->setRowCount(rows::kSettingsRowCount);
  OtherBytes = new QLabel(this);
  OtherBytes->hide();
  LoadButton = new QPushButton(QStringLiteral("Load into the table"), this);
  LoadButton->setToolTip(QStringLiteral(
      "Puts the selected block's rows into the settings table as edits; \"Write Settings\" writes them."));
  RefreshButton = new QPushButton(QStringLiteral("Refresh"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list could then
  // press one of them, such as the one that loads.
  for (QPushButton* button : {LoadButton, RefreshButton, close}) button->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LoadButton);
  buttons->addStretch();
  buttons->addWidget(RefreshButton);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(StatusLine);
  layout->addWidget(BlockList, 3);
  layout->addWidget(CompareTitle);
  layout->addWidget(Comparison, 4);
  layout->addWidget(OtherBytes);
  layout->addLayout(buttons);
  resize(720, 560);

  // Skipped during a fill: Refresh has replaced listing_ by then, and old row numbers could point
  // past its end. SelectBlocks runs the comparison once the rows fit again.
  connect(BlockList, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!filling_) Compare();
  });
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadSelectedIntoTable(); });
  connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The comparison with the table follows what the table shows.
  connect(form_.SettingsStringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Two selected blocks are compared without the table, so its changes matter for a single one
    // only. A hidden dialog can skip them, as Refresh compares again when it is next opened.
    if (isVisible() && item->column() == rows::kValueColumn && item->row() < rows::kSettingsRowCount &&
        SelectedPositions().size() == 1) {
      Compare();
    }
  });
  // With nothing selected yet, this fills in the row labels and the hint and disables LoadButton.
  Compare();
}

bool SettingsHistoryDialog::event(QEvent* event) {
  // Back in front after work in the main window: its new blocks appear.
  if (event->type() == QEvent::WindowActivate) Refresh();
  return QDialog::event(event);
}

// Keeps the selection by block id, since positions shift when newer blocks go in at the top: block
// 12 at position 0 moves to 1 once block 13 is logged. The ids have to be collected before
// listing_ is replaced, while the positions still refer to the old listing. A selected block that
// is gone from the log drops out.
void SettingsHistoryDialog::Refresh() {
  std::set<std::int64_t> selectedIds;
  for (const int position : SelectedPositions()) selectedIds.insert(listing_.blocks[static_cast<std::size_t>(position)].id);
  listing_ = ReadSettingsLog(services_.logFile);
  FillList();
  std::vector<int> positions;
  for (std::size_t position = 0; position < listing_.blocks.size(); ++position) {
    if (selectedIds.contains(listing_.blocks[position].id)) positions.push_back(static_cast<int>(position));
  }
  SelectBlocks(positions);
}

// Leaves the list with no selection and runs no comparison; Refresh follows it with SelectBlocks,
// which does both.
void SettingsHistoryDialog::FillList() {
  filling_ = true;
  BlockList->clearSelection();
  BlockList->setRowCount(static_cast<int>(listing_.blocks.size()));
  for (int row = 0; row < BlockList->rowCount(); ++row) {
    const LoggedSettingsBlock& logged = listing_.blocks[static_cast<std::size_t>(row)];
    BlockList->setItem(row, kTime, ReadOnlyItem(LocalTime(logged.utc)));
    BlockList->setItem(row, kDirection, ReadOnlyItem(Text(logged.direction)));
    BlockList->setItem(row, kOutcome, ReadOnlyItem(Text(logged.outcome)));
    // A block whose session is not in the log has an empty program and adapter, so this cell then
    // shows the number alone.
    BlockList->setItem(row, kSession, ReadOnlyItem(QStringLiteral("#%1 %2").arg(logged.session).arg(Text(logged.program))));
    BlockList->setItem(row, kAdapter, ReadOnlyItem(Text(logged.adapterPath)));
    BlockList->item(row, kTime)->setToolTip(Text(Name(logged)));
  }
  BlockList->resizeColumnsToContents();
  filling_ = false;
  // A problem comes with an empty block list, so it is tested first; otherwise a log that cannot
  // be read would be reported as one with nothing in it.
  if (!listing_.problem.empty()) {
    StatusLine->setText(Text(listing_.problem));
  } else if (listing_.blocks.empty()) {
    StatusLine->setText(QStringLiteral("No settings block has been logged yet."));
  } else {
    StatusLine->setText(QStringLiteral("%1 settings blocks logged, the newest first.").arg(listing_.blocks.size()));
  }
}

// Replaces the selection as one step: filling_ holds back the signal for each row, and a single
// Compare follows, also when `positions` is empty.
void SettingsHistoryDialog::SelectBlocks(const std::vector<int>& positions) {
  filling_ = true;
  BlockList->clearSelection();
  for (const int position : positions) {
    // Positions outside the list are skipped: with three rows, -1 and 3 select nothing.
    if (position < 0 || position >= BlockList->rowCount()) continue;
    // Select adds to the rows selected so far, where ClearAndSelect would leave just the last one.
    BlockList->selectionModel()->select(BlockList->model()->index(position, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  filling_ = false;
  Compare();
}

std::vector<int> SettingsHistoryDialog::SelectedPositions() const {
  std::vector<int> positions;
  for (const QModelIndex& index : BlockList->selectionModel()->selectedRows()) positions.push_back(index.row());
  // The selection model promises no order, and Compare relies on the smaller position, the newer
  // block, coming first.
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Chooses the comparison by the number of blocks selected. With positions {0, 3}, block 3 of the
// listing is the older one and goes on the left, block 0 on the right. Each position must be valid
// in listing_.blocks, which is not checked here.
void SettingsHistoryDialog::Compare() {
  const std::vector<int> positions = SelectedPositions();
  LoadButton->setEnabled(positions.size() == 1);
  if (positions.size() == 1) {
    const LoggedSettingsBlock& logged = listing_.blocks[static_cast<std::size_t>(positions[0])];
    model::SettingsRowTexts table;
    for (int row = 0; row < rows::kSettingsRowCount; ++row) {
      table[static_cast<std::size_t>(row)] = CellString(*form_.SettingsStringGrid, rows::kValueColumn, row);
    }
    ShowComparison(model::CompareWithTable(logged.block, table, form_.DecimalSeparator()), Title(logged),
                   QStringLiteral("Settings table now"));
    CompareTitle->setText(QStringLiteral("%1 beside what the settings table shows now:").arg(Text(Name(logged))));
  } else if (positions.size() == 2) {
    // The older on the left: the list has the newest first.
    const LoggedSettingsBlock& older = listing_.blocks[static_cast<std::size_t>(positions[1])];
    const LoggedSettingsBlock& newer = listing_.blocks[static_cast<std::size_t>(positions[0])];
    ShowComparison(model::CompareSettingsBlocks(older.block, newer.block, form_.DecimalSeparator()), Title(older),
                   Title(newer));
    CompareTitle->setText(QStringLiteral("%1 beside %2:").arg(Text(Name(older)), Text(Name(newer))));
  } else {
    ClearComparison(positions.empty()
                        ? QStringLiteral("Select a block to compare it with the settings table, or two to compare them.")
                        : QStringLiteral("Select one block or two to compare."));
  }
}

void SettingsHistoryDialog::ShowComparison(const model::SettingsComparison& comparison, const QString& first,
                                           const QString& second) {
  Comparison->setHorizontalHeaderLabels({QStringLiteral("Setting"), first, second});
  QFont bold = Comparison->font();
  bold.setBold(true);
  const QColor tint = MarkTint(Comparison->palette());
  for (int row = 0; row < rows::kSettingsRowCount; ++row) {
    const model::ComparedSettingsRow& compared = comparison.rows[static_cast<std::size_t>(row)];
    const std::array<QString, 3> texts{Text(compared.label), Text(compared.first), Text(compared.second)};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem* item = ReadOnlyItem(texts[static_cast<std::size_t>(column)]);
      if (compared.differs) {
        // DifferingRows reads this bold font back from column 0, so it carries information as well
        // as looks.
        item->setFont(bold);
        item->setBackground(tint);
      }
      if (!compared.note.empty()) item->setToolTip(Text(compared.note));
      // setItem deletes the cell's former item, so bold, tint and tooltip of the last comparison
      // go with it.
      Comparison->setItem(row, column, item);
    }
  }
  Comparison->resizeColumnsToContents();
  if (comparison.otherOffsets.empty()) {
    OtherBytes->hide();
  } else {
    QStringList offsets;
    // Offsets 40 and 41 are shown as "40, 41".
    for (const std::size_t offset : comparison.otherOffsets) offsets << QString::number(offset);
    OtherBytes->setText(QStringLiteral("Bytes that no row shows differ too, at offsets %1.").arg(offsets.join(", ")));
    OtherBytes->show();
  }
}

// Fills the table with fresh, plain items, so DifferingRows finds none until the next comparison.
void SettingsHistoryDialog::ClearComparison(const QString& title) {
  CompareTitle->setText(title);
  Comparison->setHorizontalHeaderLabels({QStringLiteral("Setting"), QString(), QString()});
  for (int row = 0; row < rows::kSettingsRowCount; ++row) {
    Comparison->setItem(row, 0, ReadOnlyItem(Text(model::kSettingsRowLabels[static_cast<std::size_t>(row)])));
    Comparison->setItem(row, 1, ReadOnlyItem(QString()));
    Comparison->setItem(row, 2, ReadOnlyItem(QString()));
  }
  OtherBytes->hide();
}

std::vector<int> SettingsHistoryDialog::DifferingRows() const {
  std::vector<int> differing;
  for (int row = 0; row < Comparison->rowCount(); ++row) {
    const QTableWidgetItem* item = Comparison->item(row, 0);
    // A cell without an item counts as not differing.
    if (item != nullptr && item->font().bold()) differing.push_back(row);
  }
  return differing;
}

void SettingsHistoryDialog::LoadSelectedIntoTable() {
  const std::vector<int> positions = SelectedPositions();
  // The button is disabled in this case, but the method is public and can be called without it.
  if (positions.size() != 1) return;
  // A copy: the question may bring the dialog to the front again, which reads the log anew.
  const LoggedSettingsBlock logged = listing_.blocks[static_cast<std::size_t>(positions[0])];
  const LoadResult result = LoadIntoTable(form_, logged.block, Name(logged), services_.askQuestion);
  StatusLine->setText(Text(result.text));
  // Needed even though table changes start a comparison themselves: that handler does nothing
  // while the dialog is hidden.
  Compare();
}

}  // namespace ui
