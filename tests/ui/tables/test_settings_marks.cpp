// The marks of the settings table against what the program then does: a
// tinted cell with a tooltip wherever a write will not send the text as
// typed, and the bytes that the write then sends for the same texts; the
// question before such a write; the measured voltages' marks against what
// "Cal Calc" uses; the marks as the locale's separator changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "settings_exchange_rig.h"
#include "ui/feedback_colours.h"
#include "ui/tables/grid_cells.h"

namespace uitest {
namespace {

using Rows = std::vector<std::string>;

// German writes the decimal separator as a comma, so under this locale "3,55" is a number and
// "3.55" is not.
const QLocale kCommaLocale(QLocale::German, QLocale::Germany);

// The expected tint is worked out from the table's own palette, so the check holds under whatever
// palette the table has. Column 1 holds the values; the item must exist, as it is dereferenced
// unchecked.
bool Tinted(const ui::TMainForm& form, int row) {
  return form.SettingsStringGrid->item(row, 1)->background().color() == ui::MarkTint(form.SettingsStringGrid->palette());
}
std::string Tooltip(const ui::TMainForm& form, int row) {
  return form.SettingsStringGrid->item(row, 1)->toolTip().toStdString();
}

// Rows whose texts are all sent as typed, for the rows a case leaves alone.
const Rows kPlainRows = {"3.9", "4.1", "2.9", "0.1", "45", "55", "20", "600", "1", "1", "1", "1"};
// The same values as above with a comma. Under the comma locale "3.9" would itself be marked, and
// the check that the other rows stay untinted would fail.
const Rows kPlainRowsComma = {"3,9", "4,1", "2,9", "0,1", "45", "55", "20", "600", "1", "1", "1", "1"};

// A connected window whose settings were read (so that only the marks ask
// before a write), with plain texts typed into every row and an empty trace.
void ReadThenTypePlainRows(ExchangeRig& rig, const Rows& rows) {
  // The order matters: the read fills the value cells, so the plain texts must be typed after it
  // or they would be replaced. Clearing the trace in between leaves only the traffic of the write
  // under test.
  rig.AddSteeredAdapter();
  rig.Connect();
  rig.form.ReadSettingsButton->click();
  rig.bus.ClearTrace();
  SetSettingsColumn(rig.form, 0, rows);
}

// Each case types one text into an otherwise plain table, checks the tint and tooltip, then writes
// and compares the bytes sent for that row. A tooltip that promised one value while the write sent
// another would fail here.
TEST(SettingsMarks, EachMarkSaysWhatTheWriteThenSends) {
  struct Case {
    int row;
    std::string text;
    bool commaLocale;
    std::string tooltip;  // empty: not marked
    // Index of the field's first byte in what BytesWritten returns. The order is not that of the
    // rows: row 11 starts at 1, row 10 at 5 and row 8 at 13, while row 0 starts at 25.
    std::size_t offset;
    std::vector<std::uint8_t> sent;
  };
  // Multi-byte values go out low byte first: 3.55 as a single is 0x40633333, sent as 33 33 63 40.
  // Integers that do not fit keep their low bits: 300 is 0x12C, so a byte keeps 0x2C, which is 44;
  // 70000 - 65536 = 4464 = 0x1170, sent as 70 11. 4294967296 is 2^32, beyond 32 bits, so it counts
  // as no whole number and the default 300 goes out.
  const std::vector<Case> cases = {
      // Number rows.
      {0, "3.55", false, "", 25, {0x33, 0x33, 0x63, 0x40}},
      {0, "3,55", true, "", 25, {0x33, 0x33, 0x63, 0x40}},
      {0, "3.55", true, "Not a number here: the default 3,5000 will be written.", 25, {0x00, 0x00, 0x60, 0x40}},
      {0, "3,55", false, "Not a number here: the default 3.5000 will be written.", 25, {0x00, 0x00, 0x60, 0x40}},
      {1, "3.05 V", false, "Not a number here: the default 3.6000 will be written.", 29, {0x66, 0x66, 0x66, 0x40}},
      {2, "", false, "Not a number here: the default 3.1000 will be written.", 33, {0x66, 0x66, 0x46, 0x40}},
      {3, "-", false, "Not a number here: the default 0.0500 will be written.", 37, {0xCD, 0xCC, 0x4C, 0x3D}},
      {8, " 1.25 ", false, "", 13, {0x00, 0x00, 0xA0, 0x3F}},
      {11, "1e-50", false, "Too small for this field: 0.0000 will be written.", 1, {0x00, 0x00, 0x00, 0x00}},
      {10, "1e-50", true, "Too small for this field: 0,0000 will be written.", 5, {0x00, 0x00, 0x00, 0x00}},
      // Integer rows: a byte, and the 16-bit row.
      {5, "255", false, "", 42, {0xFF}},
      {4, "300", false, "300 does not fit 0 to 255: 44 will be written.", 41, {0x2C}},
      {5, "-5", false, "-5 does not fit 0 to 255: 251 will be written.", 42, {0xFB}},
      {6, "3.5", false, "Not a whole number here: the default 30 will be written.", 43, {0x1E}},
      {6, "$1F", true, "", 43, {0x1F}},
      {7, "70000", false, "70000 does not fit 0 to 65535: 4464 will be written.", 44, {0x70, 0x11}},
      {7, "65535", false, "", 44, {0xFF, 0xFF}},
      {7, "4294967296", false, "Not a whole number here: the default 300 will be written.", 44, {0x2C, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " '" + c.text + "'" + (c.commaLocale ? " comma" : ""));
    // A fresh rig for each case keeps questions, errors and trace from carrying over. The locale
    // is declared after the rig and so is destroyed before it, while the form it refers to still
    // exists.
    auto rig = std::make_unique<ExchangeRig>();
    std::optional<ScopedLocale> locale;
    if (c.commaLocale) locale.emplace(rig->form, kCommaLocale);
    ReadThenTypePlainRows(*rig, c.commaLocale ? kPlainRowsComma : kPlainRows);
    ui::SetCellString(*rig->form.SettingsStringGrid, 1, c.row, c.text);

    EXPECT_EQ(Tinted(rig->form, c.row), !c.tooltip.empty());
    EXPECT_EQ(Tooltip(rig->form, c.row), c.tooltip);
    // Marking one row must not spill over to its neighbours.
    for (int row = 0; row < 12; ++row) {
      if (row != c.row) {
        EXPECT_FALSE(Tinted(rig->form, row)) << row;
      }
    }

    rig->form.WriteSettingsButton->click();

    // A marked row is asked about, with the note it shows.
    if (c.tooltip.empty()) {
      EXPECT_TRUE(rig->questionsAsked.empty());
    } else {
      // This must be an ASSERT: the next line indexes the first question and would read past the
      // end of an empty list.
      ASSERT_EQ(rig->questionsAsked.size(), 1u);
      EXPECT_NE(rig->questionsAsked[0].find(c.tooltip), std::string::npos) << rig->questionsAsked[0];
    }
    const auto sent = BytesWritten(rig->bus.Trace());
    // Only the bytes of the row under test are compared, as many as the case lists: four for a
    // number, one or two for an integer.
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      SCOPED_TRACE(c.offset + i);
      EXPECT_EQ(sent[c.offset + i], c.sent[i]);
    }
    EXPECT_TRUE(rig->reportedErrors.empty());
  }
}

// The largest single is about 3.4e38, so 1e39 cannot be stored in the field. The question is still
// asked and answered Yes; the overflow then ends the write before a single settings byte is sent.
TEST(SettingsMarks, TooLargeForASingleIsMarkedAndTheWriteStopsAsTheMarkSays) {
  ExchangeRig rig;
  ReadThenTypePlainRows(rig, kPlainRows);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 9, "1e39");
  EXPECT_TRUE(Tinted(rig.form, 9));
  EXPECT_EQ(Tooltip(rig.form, 9),
            "Too large for this field: the write will stop with \"Floating point overflow\" and send nothing.");

  rig.form.WriteSettingsButton->click();

  EXPECT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(rig.reportedErrors, std::vector<std::string>{"Floating point overflow"});
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsWriteSettingsByte), 0);
}

TEST(SettingsMarks, RightAfterStartTheDashesAreMarkedAndTheMeasuredVoltagesAreNot) {
  FormRig rig;
  for (int row = 0; row < 12; ++row) {
    EXPECT_TRUE(Tinted(rig.form, row)) << row;
    // A result of 0 from rfind with position 0 means the tooltip starts with "Not a ", which
    // covers both "Not a number" and "Not a whole number".
    EXPECT_EQ(Tooltip(rig.form, row).rfind("Not a ", 0), 0u) << row;
  }
  for (int row = 12; row < 16; ++row) EXPECT_FALSE(Tinted(rig.form, row)) << row;
  // The labels are never marked.
  for (int row = 0; row < 16; ++row) EXPECT_TRUE(rig.form.SettingsStringGrid->item(row, 0)->toolTip().isEmpty());
}

// The texts are typed once and never touched again, so a change of marks can come only from the
// change of locale. The two rows are opposites: "3,55" is marked with a full stop as separator,
// "3.35" with a comma.
TEST(SettingsMarks, MarksFollowTheLocaleSeparator) {
  FormRig rig;
  SetSettingsColumn(rig.form, 0, {"3,55"});
  SetSettingsColumn(rig.form, 15, {"3.35"});
  EXPECT_TRUE(Tinted(rig.form, 0));
  EXPECT_FALSE(Tinted(rig.form, 15));
  {
    // Lives only to the end of this block; the checks after it rely on the earlier separator being
    // back.
    ScopedLocale comma(rig.form, kCommaLocale);
    EXPECT_FALSE(Tinted(rig.form, 0));
    EXPECT_TRUE(Tinted(rig.form, 15));
    EXPECT_EQ(Tooltip(rig.form, 15), "Not a number here: 3,3 will be used.");
    // The start texts, always with a full stop, are their own defaults: not marked.
    for (int row = 12; row < 15; ++row) EXPECT_FALSE(Tinted(rig.form, row)) << row;
  }
  EXPECT_TRUE(Tinted(rig.form, 0));
  EXPECT_FALSE(Tinted(rig.form, 15));
}

TEST(SettingsMarks, MeasuredVoltageMarksSayWhatCalCalcUses) {
  FormRig rig;
  rig.AddAdapter();
  // Without a status block "Cal Calc" would have no readings to work from.
  rig.Ticks(2);  // a status block to divide by
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12, "13.2 V");
  EXPECT_TRUE(Tinted(rig.form, 12));
  EXPECT_EQ(Tooltip(rig.form, 12), "Not a number here: 13.2 will be used.");
  rig.answerYes = true;  // asked before a tinted row is used
  rig.form.Button1->click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("Measured Voltage #4, V: Not a number here: 13.2 will be used."),
            std::string::npos);
  // Rows 8 to 11 receive the results of "Cal Calc". They are kept to compare with a run on a plain
  // "13.2": equal results show that the marked text "13.2 V" really was replaced by 13.2, as its
  // tooltip said.
  const Rows withMarkedText = SettingsColumn(rig.form, 8, 11);

  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 12, "13.2");
  EXPECT_FALSE(Tinted(rig.form, 12));
  rig.form.Button1->click();
  EXPECT_EQ(SettingsColumn(rig.form, 8, 11), withMarkedText);

  // Two degrees of too large: 1e39 is beyond a single but fits a double, hence "may stop"; 1e400
  // is beyond a double too, whose limit is about 1.8e308, hence "will stop".
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 14, "1e39");
  EXPECT_TRUE(Tinted(rig.form, 14));
  EXPECT_EQ(Tooltip(rig.form, 14), "Too large for a voltage: \"Cal Calc\" may stop with \"Floating point overflow\".");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 14, "1e400");
  EXPECT_EQ(Tooltip(rig.form, 14), "Too large: \"Cal Calc\" will stop with \"Floating point overflow\".");
  rig.form.Button1->click();
  EXPECT_EQ(rig.shownMessages, std::vector<std::string>{"Floating point overflow"});
}

TEST(SettingsMarks, NoToTheQuestionSendsNothingAndChangesNothing) {
  ExchangeRig rig;
  ReadThenTypePlainRows(rig, kPlainRows);
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "abc");
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 4, "300");
  // A copy, not a reference, so that it still holds the old bytes after the click.
  const protocol::TSettingsBlock before = rig.form.SettingsBlock;
  rig.answerYes = false;

  rig.form.WriteSettingsButton->click();

  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  const std::string& question = rig.questionsAsked[0];
  EXPECT_NE(question.find("Warning Cell Voltage, V: Not a number here: the default 3.5000 will be written."),
            std::string::npos)
      << question;
  EXPECT_NE(question.find("Warning Battery Temperature, \u00B0C: 300 does not fit 0 to 255: 44 will be written."),
            std::string::npos)
      << question;
  EXPECT_EQ(question.find("Fault Cell Voltage"), std::string::npos) << "only the marked rows are listed";
  EXPECT_TRUE(rig.bus.Trace().empty());
  EXPECT_EQ(rig.form.SettingsBlock.bytes, before.bytes);
  // A refused write must leave the window as it was: polling timer running, normal cursor, typed
  // text still in its cell.
  EXPECT_TRUE(rig.form.USBTimerEnabled());
  EXPECT_EQ(rig.form.Screen.Cursor(), ui::TCursor::crDefault);
  EXPECT_EQ(ui::CellString(*rig.form.SettingsStringGrid, 1, 4), "300");

  // Nothing marked: no question, the write goes out.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 0, "3.5");
  // 44 is the very value that 300 would have been cut to, but typed as such it fits and is not
  // marked. The answer is still No here, so a question would also have kept the 47 bytes from
  // going out.
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 4, "44");
  rig.form.WriteSettingsButton->click();
  EXPECT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsWriteSettingsByte), 47);
}

// The dashes are marked as well, so asking about marks separately would bring a second question;
// exactly one is expected.
TEST(SettingsMarks, BeforeAnyReadTheDefaultsQuestionComesFirstAndNoRowIsAskedAboutTwice) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();

  // Every row still shows "-": the defaults question covers them all.
  rig.form.WriteSettingsButton->click();
  ASSERT_EQ(rig.questionsAsked.size(), 1u);
  EXPECT_NE(rig.questionsAsked[0].find("No settings have been read"), std::string::npos);
  EXPECT_EQ(CountOf(rig.bus.Trace(), IsWriteSettingsByte), 47);
}

// Only row 4 was typed into; the rest still show dashes. The second question must therefore name
// row 4 and leave out the rows the first one covered.
TEST(SettingsMarks, BeforeAnyReadTypedRowsThatDoNotFitAreAskedAboutAfterTheDefaults) {
  ExchangeRig rig;
  rig.AddSteeredAdapter();
  rig.Connect();
  rig.bus.ClearTrace();
  ui::SetCellString(*rig.form.SettingsStringGrid, 1, 4, "300");
  rig.form.WriteSettingsButton->click();  // both answered Yes

  ASSERT_EQ(rig.questionsAsked.size(), 2u);
  EXPECT_NE(rig.questionsAsked[0].find("No settings have been read"), std::string::npos);
  const std::string& marked = rig.questionsAsked[1];
  EXPECT_NE(marked.find("300 does not fit 0 to 255: 44 will be written."), std::string::npos) << marked;
  EXPECT_EQ(marked.find("Warning Cell Voltage"), std::string::npos) << "the defaults were asked about already";
  EXPECT_EQ(BytesWritten(rig.bus.Trace())[41], 0x2C);
}

}  // namespace
}  // namespace uitest
