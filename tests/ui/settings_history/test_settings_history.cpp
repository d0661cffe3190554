// The settings history: the logged settings blocks compared with each other
// and with the settings table, and loaded into the table as edits that only
// "Write Settings" sends.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "model/settings/settings_texts.h"
#include "settings_exchange_rig.h"
#include "store/writer/log_writer.h"
#include "ui/feedback_colours.h"
#include "ui/settings_history/settings_history_entry.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using protocol::TSettingsBlock;
using Direction = model::SettingsDirection;

// What a controller holds after a write of the defaults.
TSettingsBlock Defaults() {
  // The text "-" in every row makes the parse fill in the defaults, such as 3.1000 in row 2 and 50
  // in row 5, which the tests below rely on. The markers at both ends are then set by hand.
  TSettingsBlock block;
  model::SettingsRowTexts none;
  none.fill("-");
  model::ParseSettingsRows(block, none, '.');
  block.SetLeadMarker(TSettingsBlock::kMarker);
  block.SetTailMarker(TSettingsBlock::kMarker);
  return block;
}

// Joins a window on a simulated controller with a log file in a temporary folder. Tests write
// blocks to the file with Log(), then open the dialog through Entry() or Open().
class SettingsHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The adapter must be plugged in before Connect(), whose transaction finds and opens it. With
    // the poll timer stopped, no status poll adds commands to the trace that the tests expect to
    // be empty.
    rig.AddSteeredAdapter();
    rig.Connect();
    rig.form.USBTimer->stop();
  }

  // Logs the blocks in order, in a session of their own, as the window's writer does.
  void Log(const std::vector<std::pair<Direction, TSettingsBlock>>& blocks) {
    store::WriterOptions options;
    options.file = file;
    store::LogWriter writer(options);
    // Times go on from one call to the next. A first call with two blocks stamps them 1 s and 2 s
    // after the base and leaves `logged_` at 2, so the next call's block gets 3 s and is the
    // newest.
    model::JournalStamp stamp{.utc = model::WallTime{std::chrono::milliseconds{1'798'000'000'000 + logged_ * 1000}},
                              .seq = 1,
                              .steady = std::chrono::milliseconds{0}};
    writer.BeginSession(stamp, {.program = "uvra", .version = "test", .adapterPath = "sim:adapter", .adapterStrings = {}});
    for (const auto& [direction, block] : blocks) {
      ++stamp.seq;
      stamp.utc += std::chrono::seconds{1};
      // The outcome follows from the direction: "read" for a block read, "verified" for one
      // written.
      writer.Settings(stamp, direction, block, direction == Direction::Read ? "read" : "verified");
      ++logged_;
    }
    // Tests open or refresh the dialog on this file right after Log() returns, so the rows must be
    // in it by then.
    writer.Flush();
  }

  ui::SettingsHistoryEntry& Entry(std::optional<fs::path> logFile) {
    // Made on the first call and reused after that, so `logFile` counts in the first call of a
    // test and is ignored later.
    if (entry_ == nullptr) {
      entry_ = new ui::SettingsHistoryEntry(rig.form, {.logFile = std::move(logFile),
                                                       .askQuestion = [this](std::string_view question) {
                                                         // Questions go to the same list and get the same
                                                         // answer as the window's own, so a test can count
                                                         // both together.
                                                         rig.questionsAsked.emplace_back(question);
                                                         return rig.answerYes;
                                                       }});
    }
    return *entry_;
  }
  ui::SettingsHistoryDialog& Open() { return Entry(file).Open(); }

  // A cell without an item reads as empty text, so a missing cell fails a comparison instead of
  // crashing the test.
  std::string Cell(const QTableWidget& table, int row, int column) const {
    const QTableWidgetItem* item = table.item(row, column);
    return item == nullptr ? std::string() : item->text().toStdString();
  }
  // Italics are how the table marks an edit that has not been written. The item must exist, as it
  // is not checked for null.
  bool Italic(int row) const { return rig.form.SettingsStringGrid->item(row, 1)->font().italic(); }
  std::vector<int> ItalicRows() const {
    std::vector<int> rows;
    for (int row = 0; row < 16; ++row) {
      if (Italic(row)) rows.push_back(row);
    }
    return rows;
  }
  // The table after a read from the simulated controller: all written.
  void ReadFromController() {
    rig.form.ReadSettingsButton->click();
    // A failed ASSERT leaves this helper but not the test that called it, which would then go on
    // with an uncleared trace and journal.
    ASSERT_TRUE(ItalicRows().empty());
    // Forgets the traffic and rows of the read itself, so that later checks for emptiness cover
    // what the test does next.
    rig.bus.ClearTrace();
    rig.journal.Clear();
  }

  QTemporaryDir folder;
  // Built from `folder`, which therefore has to be declared before it.
  fs::path file = fs::path(folder.path().toStdString()) / "log.sqlite3";
  ExchangeRig rig;

 private:
  ui::SettingsHistoryEntry* entry_ = nullptr;  // owned by the window
  // Blocks logged so far by all calls of Log(), from which the next session's start time is worked
  // out.
  int logged_ = 0;
};

// Three bytes or values differ, but just two belong to table rows; the third has to show up in
// OtherBytes and not among the differing rows.
TEST_F(SettingsHistoryTest, APairComparesToTheRowsThatDiffer) {
  const TSettingsBlock older = Defaults();
  TSettingsBlock newer = older;
  protocol::WriteSingle(newer.bytes, TSettingsBlock::kSafeCellVoltage, 3.05f);  // row 2
  newer.bytes[TSettingsBlock::kFaultTemperature] = 55;                          // row 5
  newer.bytes[TSettingsBlock::kPassThroughBytes + 3] = 0x01;                    // no row shows it
  Log({{Direction::Read, older}, {Direction::Written, newer}});

  ui::SettingsHistoryDialog& dialog = Open();
  ASSERT_EQ(dialog.Blocks().size(), 2u);
  // The written block was logged last, so it is at index 0 and the read one at index 1; the cell
  // checks below depend on that order.
  EXPECT_EQ(dialog.Blocks()[0].direction, "written") << "the newest first";
  EXPECT_GT(dialog.Blocks()[0].id, dialog.Blocks()[1].id);
  EXPECT_EQ(Cell(*dialog.BlockList, 0, 1), "written");
  EXPECT_EQ(Cell(*dialog.BlockList, 0, 2), "verified");
  EXPECT_EQ(Cell(*dialog.BlockList, 1, 1), "read");
  EXPECT_NE(Cell(*dialog.BlockList, 0, 3).find("uvra"), std::string::npos);
  EXPECT_EQ(Cell(*dialog.BlockList, 0, 4), "sim:adapter");

  // Index 0 is the newer block, yet the older one is expected in column 1 and the newer in column
  // 2: age decides the side, not the order of selection.
  dialog.SelectBlocks({0, 1});
  EXPECT_EQ(dialog.DifferingRows(), (std::vector<int>{2, 5}));
  // The older on the left, the rows as the settings table shows them.
  EXPECT_EQ(Cell(*dialog.Comparison, 2, 0), "Safe Cell Voltage, V");
  EXPECT_EQ(Cell(*dialog.Comparison, 2, 1), "3.1000");
  EXPECT_EQ(Cell(*dialog.Comparison, 2, 2), "3.0500");
  EXPECT_EQ(Cell(*dialog.Comparison, 5, 1), "50");
  EXPECT_EQ(Cell(*dialog.Comparison, 5, 2), "55");
  EXPECT_EQ(dialog.Comparison->item(2, 2)->background().color(), ui::MarkTint(dialog.Comparison->palette()));
  EXPECT_FALSE(dialog.OtherBytes->isHidden());
  EXPECT_NE(dialog.OtherBytes->text().indexOf(QStringLiteral("20")), -1);
  EXPECT_FALSE(dialog.LoadButton->isEnabled()) << "one block at a time goes into the table";

  // A pair alike differs nowhere.
  Log({{Direction::Read, newer}});
  // The list now starts with the new read and the written block it repeats, so rows 0 and 1 hold
  // equal bytes. The open dialog needs the refresh to see the third block.
  dialog.Refresh();
  dialog.SelectBlocks({0, 1});
  EXPECT_TRUE(dialog.DifferingRows().empty());
  EXPECT_TRUE(dialog.OtherBytes->isHidden());
  // Comparing works on the log alone and sends the controller nothing.
  EXPECT_TRUE(rig.bus.Trace().empty());
}

TEST_F(SettingsHistoryTest, OneBlockComparesWithTheTableAsItChanges) {
  ReadFromController();
  // Starting from the block just read makes row 0 the sole difference between the log and the
  // table.
  TSettingsBlock logged = rig.form.SettingsBlock;
  protocol::WriteSingle(logged.bytes, TSettingsBlock::kWarningCellVoltage, 3.45f);  // row 0
  Log({{Direction::Read, logged}});

  ui::SettingsHistoryDialog& dialog = Open();
  dialog.SelectBlocks({0});
  EXPECT_EQ(dialog.DifferingRows(), (std::vector<int>{0}));
  EXPECT_EQ(Cell(*dialog.Comparison, 0, 1), "3.4500");
  // With one block selected, column 2 shows the table's current text instead of a second block.
  EXPECT_EQ(Cell(*dialog.Comparison, 0, 2), ui::CellString(*rig.form.SettingsStringGrid, 1, 0));
  EXPECT_TRUE(dialog.LoadButton->isEnabled());

  // The same value in other words is no difference; a text that is no number is.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.45");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 4, "forty");
  // No refresh is called in between: the comparison follows the table's cells. "3.45" gives the
  // same value as the logged 3.4500, so row 0 drops out, while "forty" brings in row 4.
  EXPECT_EQ(dialog.DifferingRows(), (std::vector<int>{4}));
  EXPECT_EQ(Cell(*dialog.Comparison, 4, 2), "forty");
  EXPECT_FALSE(dialog.Comparison->item(4, 2)->toolTip().isEmpty()) << "what a write of the text stores";
}

// Follows a logged block through the load into the table, where it is an edit and nothing more,
// and then through the write that sends it.
TEST_F(SettingsHistoryTest, LoadIntoTheTableMarksTheRowsAsEditsAndWritesNothing) {
  ReadFromController();
  const std::vector<std::string> before = SettingsColumn(rig.form, 0, 15);
  TSettingsBlock logged = rig.form.SettingsBlock;
  protocol::WriteSingle(logged.bytes, TSettingsBlock::kWarningCellVoltage, 3.45f);  // row 0
  // The bit pattern of a quiet NaN, stored as an integer so that exactly these bits land in the
  // block.
  protocol::WriteU32(logged.bytes, TSettingsBlock::kFudgeFactor3, 0x7FC00000u);     // row 9: NAN
  logged.bytes[TSettingsBlock::kPassThroughBytes] = 0x77;  // no row holds it: not loaded
  Log({{Direction::Read, logged}});

  ui::SettingsHistoryDialog& dialog = Open();
  dialog.SelectBlocks({0});
  dialog.LoadButton->click();

  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.4500");
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 9), "NAN");
  // The expected column is the one from before the load with rows 0 and 9 replaced, so a change to
  // any other row fails the comparison.
  std::vector<std::string> expected = before;
  expected[0] = "3.4500";
  expected[9] = "NAN";
  EXPECT_EQ(SettingsColumn(rig.form, 0, 15), expected) << "the other rows and the measured voltages stay";
  EXPECT_EQ(ItalicRows(), (std::vector<int>{0, 9})) << "edits not written yet";
  QTableWidget& grid = *rig.form.SettingsStringGrid;
  EXPECT_EQ(grid.item(9, 1)->background().color(), ui::MarkTint(grid.palette())) << "NAN is not written as it reads";
  EXPECT_FALSE(grid.item(9, 1)->toolTip().isEmpty());
  // Row 0 is an edit too, but 3.4500 is written as it reads, so it gets italics without the tint
  // that row 9 has.
  EXPECT_EQ(grid.item(0, 1)->background().style(), Qt::NoBrush);
  EXPECT_EQ(rig.form.Feedback().UnwrittenRows(), (std::vector<int>{0, 9}));
  EXPECT_NE(dialog.StatusLine->text().indexOf(QStringLiteral("2 rows changed")), -1) << dialog.StatusLine->text().toStdString();
  EXPECT_TRUE(dialog.DifferingRows().empty()) << "the table shows the block now";

  // Nothing reached the controller or the log; nothing was asked.
  EXPECT_TRUE(rig.bus.Trace().empty());
  EXPECT_TRUE(rig.journal.rows.empty());
  EXPECT_TRUE(rig.questionsAsked.empty());

  // "Write Settings" sends them, after its usual question about the marked row.
  rig.form.WriteSettingsButton->click();
  // The rig answers yes, so the write goes ahead after the question about the NAN row.
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("Fudge Factor For Cell #3"), std::string::npos) << rig.questionsAsked[0];
  const auto written = BytesWritten(rig.bus.Trace());
  // The voltage is a four-byte float, so its bytes are compared one by one with the logged
  // block's.
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(written[TSettingsBlock::kWarningCellVoltage + k], logged.bytes[TSettingsBlock::kWarningCellVoltage + k]);
  }
  // The byte that no row shows goes out as the window's own block has it; the logged 0x77 must not
  // slip into the write.
  EXPECT_EQ(written[TSettingsBlock::kPassThroughBytes], rig.form.SettingsBlock.bytes[TSettingsBlock::kPassThroughBytes]);
  EXPECT_NE(written[TSettingsBlock::kPassThroughBytes], std::optional<std::uint8_t>(0x77));
}

TEST_F(SettingsHistoryTest, LoadingOverEditsNotWrittenAsksFirst) {
  ReadFromController();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.3");
  // The test sets the cell from code and marks row 0 as unwritten itself; that mark is what makes
  // the load ask.
  rig.form.Feedback().ShowUnwritten(0);
  // The window's block still holds what was read, not the 3.3 typed into the cell, so the logged
  // block differs from it in row 0 alone.
  TSettingsBlock logged = rig.form.SettingsBlock;
  protocol::WriteSingle(logged.bytes, TSettingsBlock::kWarningCellVoltage, 3.45f);
  Log({{Direction::Read, logged}});
  ui::SettingsHistoryDialog& dialog = Open();
  dialog.SelectBlocks({0});

  // Answering no must leave the edit in place, and the question has to name the row with the text
  // that would be lost.
  rig.answerYes = false;
  dialog.LoadSelectedIntoTable();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("Warning Cell Voltage, V: 3.3\n"), std::string::npos) << rig.questionsAsked[0];
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.3");
  EXPECT_EQ(dialog.StatusLine->text(), QStringLiteral("Nothing loaded: the table keeps its edits."));

  rig.answerYes = true;
  dialog.LoadSelectedIntoTable();
  // The first refusal is not remembered: the second load asks again, which makes two questions in
  // all.
  EXPECT_EQ(rig.questionsAsked.size(), 2u);
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.4500");
  EXPECT_TRUE(Italic(0));
  EXPECT_TRUE(rig.bus.Trace().empty());
}

// Tries the load from inside the pump of a running read, where a handler could otherwise change
// the table halfway through the exchange.
TEST_F(SettingsHistoryTest, LoadsNothingWhileASettingsExchangeRuns) {
  TSettingsBlock logged = Defaults();
  protocol::WriteSingle(logged.bytes, TSettingsBlock::kWarningCellVoltage, 3.45f);
  Log({{Direction::Read, logged}});
  ui::SettingsHistoryDialog& dialog = Open();
  dialog.SelectBlocks({0});
  int tries = 0;
  rig.pump.onPump = [&] {
    // Acts once, and not before the exchange has begun; later pumps of the same read pass through.
    if (!rig.form.SettingsExchangeRunning() || tries > 0) return;
    ++tries;
    dialog.LoadSelectedIntoTable();
    EXPECT_EQ(dialog.StatusLine->text(), QStringLiteral("A settings read or write is running: nothing loaded."));
  };
  rig.form.ReadSettingsButton->click();
  // The callback refers to locals of this test, while the rig outlives them, so it is removed
  // before they go.
  rig.pump.onPump = nullptr;
  // Without this the test would pass even if the pump had never run during the exchange and the
  // load had never been tried.
  ASSERT_EQ(tries, 1);
  EXPECT_TRUE(ItalicRows().empty());
  EXPECT_NE(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.4500");
}

TEST_F(SettingsHistoryTest, ALogThatCannotBeReadSaysSoInOneLine) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // dialog opens it.
  std::ofstream(file) << "not a database, but long enough to be taken for one by nobody\n";
  ui::SettingsHistoryDialog& dialog = Open();
  const QString line = dialog.StatusLine->text();
  // Checks just the opening words, since what follows them is the reader's own account of the
  // failure.
  EXPECT_TRUE(line.startsWith(QStringLiteral("The bench log cannot be read: "))) << line.toStdString();
  EXPECT_FALSE(line.contains(QLatin1Char('\n')));
  EXPECT_TRUE(dialog.Blocks().empty());
  EXPECT_EQ(dialog.BlockList->rowCount(), 0);
  EXPECT_FALSE(dialog.LoadButton->isEnabled());
}

TEST_F(SettingsHistoryTest, SaysWhenLoggingIsOffOrNothingIsLoggedYet) {
  ui::SettingsHistoryDialog& off = Entry(std::nullopt).Open();
  EXPECT_EQ(off.StatusLine->text(), QStringLiteral("The bench log is off: no settings blocks are logged."));
  EXPECT_EQ(off.BlockList->rowCount(), 0);

  // A second entry on the same window, as the first is bound to having no log. Nothing has been
  // logged, so its file does not exist yet. Being a local, it is destroyed before the window.
  ui::SettingsHistoryEntry notYet(rig.form, {.logFile = file, .askQuestion = nullptr});
  EXPECT_EQ(notYet.Open().StatusLine->text(), QStringLiteral("No settings block has been logged yet."));
}

TEST_F(SettingsHistoryTest, BlocksLoggedMeanwhileAppearWhenItOpensOrRefreshes) {
  Log({{Direction::Read, Defaults()}});
  ui::SettingsHistoryDialog& dialog = Open();
  ASSERT_EQ(dialog.Blocks().size(), 1u);
  dialog.SelectBlocks({0});
  // The selection is remembered by id because positions shift: the block is at index 0 now and at
  // index 1 once a newer one is logged.
  const std::int64_t selected = dialog.Blocks()[0].id;

  TSettingsBlock newer = Defaults();
  newer.bytes[TSettingsBlock::kFaultTemperature] = 60;
  Log({{Direction::Written, newer}});
  dialog.RefreshButton->click();
  ASSERT_EQ(dialog.Blocks().size(), 2u);
  EXPECT_EQ(dialog.Blocks()[0].direction, "written");
  // The block selected stays selected where it has moved to.
  EXPECT_EQ(dialog.Blocks()[1].id, selected);
  // 50 comes from the older block; had the selection stayed at index 0, the newer block's 60 would
  // stand here.
  EXPECT_EQ(Cell(*dialog.Comparison, 5, 1), "50");
  EXPECT_TRUE(dialog.BlockList->item(1, 0)->isSelected());

  dialog.close();
  Log({{Direction::Read, newer}});
  // Open() goes through the same entry again, so the closed dialog has to read the log anew to
  // reach three blocks.
  EXPECT_EQ(Open().Blocks().size(), 3u);
}

TEST_F(SettingsHistoryTest, TheWindowHoldsNothingOfItUntilItOpensAndKeepsItsTabCycle) {
  ui::SettingsHistoryEntry& entry = Entry(file);
  // The dialog is created on the first opening, so until then the window has no dialog among its
  // children.
  EXPECT_EQ(entry.Dialog(), nullptr);
  EXPECT_TRUE(rig.form.findChildren<QDialog*>().empty());
  EXPECT_EQ(rig.form.SettingsStringGrid->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(entry.OpenAction()->text(), QStringLiteral("Settings history..."));

  rig.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  // The menu key on the table brings up the menu with the entry; it is closed unchosen.
  QStringList offered;
  // Set before the event is sent, because the open menu holds up sendEvent: the timer fires while
  // the menu is up, notes its entries and closes it. Otherwise the test would wait there.
  QTimer::singleShot(0, [&offered] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) offered << action->text();
      menu->close();
    }
  });
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(20, 20), rig.form.SettingsStringGrid->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(rig.form.SettingsStringGrid, &menuKey);
  EXPECT_EQ(offered, QStringList{QStringLiteral("Settings history...")});
  EXPECT_EQ(entry.Dialog(), nullptr);
  // Taken before the dialog opens, to show that opening it moves nothing in the window.
  const QRect settingsGroup = rig.form.GroupBox2->geometry();
  entry.OpenAction()->trigger();
  ASSERT_NE(entry.Dialog(), nullptr);
  EXPECT_TRUE(entry.Dialog()->isVisible());
  EXPECT_TRUE(entry.Dialog()->isWindow());
  EXPECT_FALSE(entry.Dialog()->isModal());
  EXPECT_EQ(rig.form.size(), ui::TMainForm::kDesignClientSize);
  EXPECT_EQ(rig.form.GroupBox2->geometry(), settingsGroup);
  entry.Dialog()->close();

  // Closing the dialog need not give the window the focus back, and the key presses below need a
  // focus widget.
  rig.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.form));
  rig.form.StateStringGrid->setFocus();
  const std::vector<QWidget*> stops{rig.form.StateStringGrid, rig.form.SettingsStringGrid, rig.form.ReadSettingsButton,
                                    rig.form.WriteSettingsButton, rig.form.Button1};
  // Each Tab must reach the next stop. With five stops, i = 5 gives index 0, so the last press has
  // to return to the first table, which shows that the history adds no stop.
  for (std::size_t i = 1; i <= stops.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), stops[i % stops.size()]) << i;
  }
}

}  // namespace
}  // namespace uitest
