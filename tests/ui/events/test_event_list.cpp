// The event list on a log with an event of every kind: all of them listed,
// filtered by kind, a double-click moving the chart there, the CSV saved,
// and the status table as the reply before the selected event left it. And
// in the window: this run's events come in as they are logged, and the list
// is made only when opened.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QtTest/QTest>

#include <cerrno>
#include <cstring>
#include <string>

#include "events/event_log_fixture.h"
#include "file_size_limit.h"
#include "form_fixture.h"
#include "model/status/status_texts.h"
#include "model/text/iso_time.h"
#include "ui/events/event_list_dialog.h"

namespace uitest {
namespace {

using namespace std::chrono_literals;
using model::JournalEvent;

struct ListRig {
  EventLog log;
  ui::HistoryChart chart{ChartServices(), nullptr};
  std::vector<std::string> messages;
  std::unique_ptr<ui::EventListDialog> list;

  ListRig() {
    chart.resize(1900, 692);
    for (std::size_t k = 0; k < log.before.size(); ++k) {
      chart.Record(model::PollTime::OnOneClock(log.polledAt[k]), &log.before[k]);
    }
    chart.AddLoggedEvents(log.Read());
    list = std::make_unique<ui::EventListDialog>(
        chart,
        ui::EventListDialog::Services{.separator = [] { return ','; },
                                      .showMessage = [this](std::string_view text) { messages.emplace_back(text); }},
        nullptr);
  }
  QString Cell(int row, int column) const { return list->Table->item(row, column)->text(); }
};

TEST(EventList, ListsEveryKindAndFiltersByKind) {
  ListRig rig;
  ASSERT_EQ(rig.list->Table->rowCount(), model::kJournalEventCount);
  for (int k = 0; k < model::kJournalEventCount; ++k) {
    EXPECT_EQ(rig.Cell(k, 1), ui::EventKindText(static_cast<JournalEvent>(k)));
    EXPECT_EQ(rig.Cell(k, 2), QStringLiteral("message: event %1").arg(k));
  }
  EXPECT_EQ(rig.list->KindFilter->count(), model::kJournalEventCount + 1);

  rig.list->ShowOnly(JournalEvent::FaultEnded);
  ASSERT_EQ(rig.list->Table->rowCount(), 1);
  EXPECT_EQ(rig.Cell(0, 1), QStringLiteral("Fault ended"));
  EXPECT_EQ(rig.list->Listed(), std::vector<std::size_t>{static_cast<std::size_t>(JournalEvent::FaultEnded)});
  rig.list->KindFilter->setCurrentIndex(0);  // as the user picks "All kinds"
  EXPECT_EQ(rig.list->Table->rowCount(), model::kJournalEventCount);

  // A new event of the kind shown comes in; one of another kind does not show.
  rig.list->ShowOnly(JournalEvent::Calibrated);
  ui::ChartEvent late;
  late.time = rig.log.eventAt.back() + 1s;
  late.kind = JournalEvent::Calibrated;
  rig.chart.AddEvent(late);
  late.kind = JournalEvent::AdapterLost;
  rig.chart.AddEvent(late);
  EXPECT_EQ(rig.list->Table->rowCount(), 2);
}

TEST(EventList, DoubleClickMovesTheChartsViewToTheEvent) {
  ListRig rig;
  rig.chart.SetSpan(10min);
  const auto row = static_cast<int>(JournalEvent::AdapterLost);
  const model::WallTime at = rig.log.eventAt[static_cast<std::size_t>(row)];
  ASSERT_FALSE(rig.chart.ViewFrom() <= at && at < rig.chart.ViewTo()) << "out of view at first";
  rig.list->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.list.get()));
  const QRect cell = rig.list->Table->visualItemRect(rig.list->Table->item(row, 0));
  // QTest's double-click is the second press alone: the first comes before it.
  QTest::mousePress(rig.list->Table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(rig.list->Table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_FALSE(rig.chart.Following());
  EXPECT_LE(rig.chart.ViewFrom(), at);
  EXPECT_LT(at, rig.chart.ViewTo());
  EXPECT_LE(std::chrono::abs((rig.chart.ViewFrom() + (rig.chart.ViewTo() - rig.chart.ViewFrom()) / 2) - at), 1s);
  // An event past the newest sample: the view goes past it too.
  rig.list->GoTo(model::kJournalEventCount - 1);
  EXPECT_LT(rig.log.eventAt.back(), rig.chart.ViewTo());
  // Near the newest sample: the view follows it, the event in view.
  rig.list->GoTo(model::kJournalEventCount - 2);
  EXPECT_TRUE(rig.chart.Following());
  EXPECT_LE(rig.chart.ViewFrom(), rig.log.eventAt[model::kJournalEventCount - 2]);
}

TEST(EventList, SavesTheEventsListedAsCsv) {
  ListRig rig;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("events.csv"));
  rig.list->ShowOnly(JournalEvent::WarningBegan);
  ASSERT_TRUE(rig.list->SaveCsv(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string at = model::IsoTime(rig.log.eventAt[static_cast<std::size_t>(JournalEvent::WarningBegan)]);
  EXPECT_EQ(file.readAll().toStdString(),
            "time,kind,detail\n" + at + ",warning_began,\"{\"\"message\"\":\"\"event 7\"\"}\"\n");

  EXPECT_FALSE(rig.list->SaveCsv(folder.filePath(QStringLiteral("no/such/folder/events.csv"))));
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_EQ(rig.messages[0].rfind("Events not saved: ", 0), 0u) << rig.messages[0];
}

#ifndef _WIN32
// A save over a file that stops part way (the disk full) leaves the old file
// whole and nothing beside it, and the box gives the system's reason.
TEST(EventList, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  ListRig rig;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("events.csv"));
  const QByteArray old = QByteArrayLiteral("kept before\n");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(old), old.size());
  }
  bool saved = true;
  {
    const FileSizeLimit limit(8);
    saved = rig.list->SaveCsv(path);
  }
  EXPECT_FALSE(saved);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("events.csv")});
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_EQ(rig.messages[0], "Events not saved: " + std::string(std::strerror(EFBIG)) + " (" + path.toStdString() + ")");
}
#endif

TEST(EventList, TheSelectedEventShowsTheStatusTableOfTheReplyBeforeIt) {
  ListRig rig;
  EXPECT_EQ(rig.list->SnapshotTitle->text(), QStringLiteral("Select an event to see the status before it"));
  for (const int row : {0, static_cast<int>(JournalEvent::FaultBegan), model::kJournalEventCount - 1}) {
    rig.list->Table->setCurrentCell(row, 1);
    const auto texts = model::StatusTexts(rig.log.before[static_cast<std::size_t>(row)], ',');
    for (std::size_t r = 0; r < model::kStatusRowCount; ++r) {
      EXPECT_EQ(rig.list->Snapshot->item(static_cast<int>(r), 0)->text(), QString::fromUtf8(model::kStatusLabels[r]));
      EXPECT_EQ(rig.list->Snapshot->item(static_cast<int>(r), 1)->text().toStdString(), texts[r]) << row << "/" << r;
    }
    EXPECT_TRUE(rig.list->SnapshotTitle->text().startsWith(QStringLiteral("Status at "))) << row;
  }
  // An event with no reply before it in its run says so and shows no values.
  ui::ChartEvent bare;
  bare.time = rig.log.start;
  rig.chart.AddEvent(bare);
  rig.list->Table->setCurrentCell(0, 0);
  EXPECT_EQ(rig.list->SnapshotTitle->text(), QStringLiteral("No reply logged before this event in its run"));
  EXPECT_EQ(rig.list->Snapshot->item(0, 1)->text(), QString());
}

TEST(EventList, TheLogsEarlierEventsArriveOnTheWindowsThreadAndAnUnreadableLogGivesNone) {
  EventLog log;
  ui::HistoryChart chart(ChartServices(), nullptr);
  {
    ui::LoggedEvents past(log.file, log.start, log.eventAt[4], chart);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chart.Events().All().empty(); }, 5000));
  }
  EXPECT_EQ(chart.Events().All().size(), 4u);  // those before the run began
  {
    ui::LoggedEvents none(log.file.parent_path() / "missing.sqlite3", log.start, log.eventAt[4], chart);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(chart.Events().All().size(), 4u);
}

TEST(EventList, TheWindowsEventsReachTheChartAsLoggedAndTheListIsMadeWhenOpened) {
  FormRig rig;
  rig.AddAdapter();
  rig.Ticks(3);
  rig.bus.Faults(sim::kAdapterPath).noReply = true;
  rig.Ticks(2);
  rig.bus.Faults(sim::kAdapterPath).noReply = false;
  rig.Ticks(2);
  std::vector<std::string> kinds;
  for (const ui::ChartEvent& event : rig.form.Chart->Events().All()) {
    kinds.emplace_back(model::JournalEventName(event.kind));
  }
  EXPECT_EQ(kinds, rig.journal.Events());
  const ui::ChartEvent& noReply = rig.form.Chart->Events().All()[2];
  ASSERT_EQ(noReply.kind, JournalEvent::NoReplyBegan);
  ASSERT_TRUE(noReply.sample);  // the last reply before the gap
  EXPECT_EQ(noReply.sample->bytes, rig.journal.Of(JournalRow::Kind::Poll)[2]->block->bytes);

  EXPECT_EQ(rig.form.findChild<ui::EventListDialog*>(), nullptr) << "nothing of it before it is opened";
  ui::EventListDialog* list = rig.form.OpenEventList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isModal());
  EXPECT_EQ(list->Table->rowCount(), static_cast<int>(kinds.size()));
  EXPECT_EQ(rig.form.OpenEventList(), list) << "one list, shown again";
}

}  // namespace
}  // namespace uitest
