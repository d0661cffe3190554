// Rows that hold values the controller does not have yet: typed by the
// technician or set by "Cal Calc", shown in italics until a settings read
// replaces them; "Read Settings" asks before it does.

#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"
#include "ui/feedback_colours.h"
#include "ui/tables/grid_cells.h"
#include "ui/tables/settings_feedback.h"

namespace uitest {
namespace {

// Types key by key: the first key opens the cell's editor, which takes the rest.
void TypeKeys(const QString& text) {
  for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}

class UnwrittenEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.AddSteeredAdapter();
    rig.Connect();
    rig.form.USBTimer->stop();
    rig.form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
    rig.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.form));
  }

  // Types into a value cell as the technician does; Enter ends the edit.
  void Type(int row, const QString& text) {
    QTableWidget& grid = *rig.form.SettingsStringGrid;
    grid.setFocus();
    grid.setCurrentCell(row, 1);
    TypeKeys(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  bool Italic(int row) const { return rig.form.SettingsStringGrid->item(row, 1)->font().italic(); }
  std::vector<int> ItalicRows() const {
    std::vector<int> rows;
    for (int row = 0; row < 16; ++row) {
      if (Italic(row)) rows.push_back(row);
    }
    return rows;
  }

  ExchangeRig rig;
};

TEST_F(UnwrittenEditsTest, TypedAndCalculatedRowsAreItalicUntilAReadReplacesThem) {
  rig.form.ReadSettingsButton->click();
  ASSERT_TRUE(ItalicRows().empty());
  ASSERT_TRUE(rig.questionsAsked.empty());

  Type(2, QStringLiteral("3.05"));
  Type(13, QStringLiteral("9.8"));  // a measured voltage is never written: not italic
  Type(4, QStringLiteral("41"));
  EXPECT_EQ(ItalicRows(), (std::vector<int>{2, 4}));
  EXPECT_EQ(ui::CellText(*rig.form.SettingsStringGrid, 1, 2), QStringLiteral("3.05"));

  rig.Ticks(2);
  rig.form.Button1->click();
  EXPECT_EQ(ItalicRows(), (std::vector<int>{2, 4, 8, 9, 10, 11}));

  // The write's read-back replaces them all.
  rig.form.WriteSettingsButton->click();
  EXPECT_TRUE(ItalicRows().empty());
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 2), "3.0500");
}

// During a write the table takes no typing and "Cal Calc" does not run, so
// nothing is done that the read-back would replace unasked; both come back
// when the write has ended.
TEST_F(UnwrittenEditsTest, TypingAndCalCalcDuringAWriteChangeNothingUntilItEnds) {
  rig.form.ReadSettingsButton->click();
  rig.Ticks(2);  // a status block for "Cal Calc"
  QTableWidget& grid = *rig.form.SettingsStringGrid;
  std::vector<QString> column;
  for (int row = 0; row < 16; ++row) column.push_back(ui::CellText(grid, 1, row));
  int tries = 0;
  rig.pump.onPump = [&] {
    if (!rig.form.SettingsExchangeRunning() || tries > 3) return;
    ++tries;
    EXPECT_FALSE(rig.form.Button1->isEnabled());
    grid.setFocus();
    for (const int row : {0, 9, 13}) {
      grid.setCurrentCell(row, 1);
      TypeKeys(QStringLiteral("7.5"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    }
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "an editor opened";
    QTest::mouseClick(rig.form.Button1, Qt::LeftButton);
    for (int row = 0; row < 16; ++row) EXPECT_EQ(ui::CellText(grid, 1, row), column[static_cast<std::size_t>(row)]) << row;
    EXPECT_TRUE(ItalicRows().empty());
  };

  rig.form.WriteSettingsButton->click();
  rig.pump.onPump = nullptr;

  ASSERT_GT(tries, 0);
  EXPECT_TRUE(rig.questionsAsked.empty());
  EXPECT_TRUE(rig.shownMessages.empty());
  for (int row = 0; row < 16; ++row) EXPECT_EQ(ui::CellText(grid, 1, row), column[static_cast<std::size_t>(row)]) << row;

  // Both back once it has ended.
  EXPECT_TRUE(rig.form.Button1->isEnabled());
  Type(0, QStringLiteral("3.45"));
  EXPECT_EQ(ui::CellText(grid, 1, 0), QStringLiteral("3.45"));
  EXPECT_EQ(ItalicRows(), (std::vector<int>{0}));
  QTest::mouseClick(rig.form.Button1, Qt::LeftButton);
  EXPECT_EQ(ItalicRows(), (std::vector<int>{0, 8, 9, 10, 11}));
}

TEST_F(UnwrittenEditsTest, ReadSettingsAsksBeforeReplacingEdits) {
  rig.form.ReadSettingsButton->click();
  Type(0, QStringLiteral("3.45"));
  rig.bus.ClearTrace();

  rig.answerYes = false;
  rig.form.ReadSettingsButton->click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("Warning Cell Voltage, V: 3.45"), std::string::npos) << rig.questionsAsked[0];
  EXPECT_TRUE(rig.bus.Trace().empty()) << "No keeps the edits and reads nothing";
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.45");
  EXPECT_TRUE(Italic(0));

  rig.answerYes = true;
  rig.form.ReadSettingsButton->click();
  EXPECT_EQ(rig.questionsAsked.size(), 2u);
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsRequestSettings), 1);
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 0), "3.5000");
  EXPECT_FALSE(Italic(0));

  // Nothing unwritten: no question.
  rig.form.ReadSettingsButton->click();
  EXPECT_EQ(rig.questionsAsked.size(), 2u);
}

TEST_F(UnwrittenEditsTest, TheEditorShowsTheMarkWhileTyping) {
  QTableWidget& grid = *rig.form.SettingsStringGrid;
  grid.setFocus();
  grid.setCurrentCell(4, 1);
  TypeKeys(QStringLiteral("25"));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->toolTip().isEmpty());
  EXPECT_NE(editor->palette().color(QPalette::Base), ui::MarkTint(grid.palette()));

  QTest::keyClicks(editor, QStringLiteral("6"));
  EXPECT_EQ(editor->toolTip(), QStringLiteral("256 does not fit 0 to 255: 0 will be written."));
  EXPECT_EQ(editor->palette().color(QPalette::Base), ui::MarkTint(grid.palette()));

  QTest::keyClick(editor, Qt::Key_Backspace);
  EXPECT_TRUE(editor->toolTip().isEmpty());
  QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace
}  // namespace uitest
