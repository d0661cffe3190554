// What a write stores and "Cal Calc" uses for a cell's text, and the mark and
// note that tell the technician when that is not what the text says.

#include "model/settings/cell_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/settings/settings_texts.h"
#include "platform/float_arith.h"

namespace {

using model::CellMark;
using protocol::TSettingsBlock;

// Each case feeds one text to one settings row and checks both the mark and the exact wording of
// the note. The row picks the kind of field: here rows 4 to 6 hold a byte, row 7 holds 16 bits,
// and the other rows tried hold Singles. The same text can therefore be fine in one row and marked
// in another, as "3.55" would be in row 6.
TEST(ReadSettingsCell, MarksAndNotesByRowKindTextAndSeparator) {
  struct Case {
    std::size_t row;
    const char* text;
    // The decimal separator the text is read with; the note writes its default with it too, so
    // 3.5000 becomes 3,5000 under a comma.
    char separator;
    CellMark mark;
    const char* note;
  };
  // The limits are tried from both sides. A Single ends near 3.4028e38, so 3.4e38 passes and 1e39
  // is too large, while 1e-50 lies below its smallest step and becomes zero; a typed "0" is no
  // loss and gets no mark. Whole numbers keep their low bits: 300 - 256 = 44, -5 + 256 = 251,
  // 70000 - 65536 = 4464. 4294967296 is 2^32 and falls back to the default instead of wrapping to
  // 0.
  const std::vector<Case> cases = {
      {0, "3.55", '.', CellMark::None, ""},
      {0, " 3.55 ", '.', CellMark::None, ""},
      {0, "3,55", ',', CellMark::None, ""},
      {0, "3.55", ',', CellMark::NotANumber, "Not a number here: the default 3,5000 will be written."},
      {0, "-", '.', CellMark::NotANumber, "Not a number here: the default 3.5000 will be written."},
      {0, "", '.', CellMark::NotANumber, "Not a number here: the default 3.5000 will be written."},
      {1, "3.05 V", '.', CellMark::NotANumber, "Not a number here: the default 3.6000 will be written."},
      {3, "abc", '.', CellMark::NotANumber, "Not a number here: the default 0.0500 will be written."},
      {8, "1e39", '.', CellMark::TooLarge,
       "Too large for this field: the write will stop with \"Floating point overflow\" and send nothing."},
      {8, "3.4e38", '.', CellMark::None, ""},
      {11, "1e-50", '.', CellMark::BecomesZero, "Too small for this field: 0.0000 will be written."},
      {11, "0", '.', CellMark::None, ""},
      {11, "1e5000", '.', CellMark::NotANumber, "Not a number here: the default 2.0000 will be written."},
      {4, "255", '.', CellMark::None, ""},
      {4, "300", '.', CellMark::Wraps, "300 does not fit 0 to 255: 44 will be written."},
      {5, "-5", '.', CellMark::Wraps, "-5 does not fit 0 to 255: 251 will be written."},
      {6, "$1FF", '.', CellMark::Wraps, "511 does not fit 0 to 255: 255 will be written."},
      {6, "3.5", '.', CellMark::NotANumber, "Not a whole number here: the default 30 will be written."},
      {7, "65535", '.', CellMark::None, ""},
      {7, "70000", '.', CellMark::Wraps, "70000 does not fit 0 to 65535: 4464 will be written."},
      {7, "4294967296", '.', CellMark::NotANumber, "Not a whole number here: the default 300 will be written."},
  };
  for (const Case& c : cases) {
    // The cases share the lines below, so the trace tells which one failed.
    SCOPED_TRACE(std::to_string(c.row) + " '" + c.text + "' " + c.separator);
    const model::SettingsCell cell = model::ReadSettingsCell(c.row, c.text, c.separator);
    EXPECT_EQ(cell.mark, c.mark);
    EXPECT_EQ(cell.note, c.note);
  }
}

// The write's parse is the cells' values stored in row order: what a cell
// says it stores is what ParseSettingsRows puts into the block.
TEST(ReadSettingsCell, ParseSettingsRowsStoresWhatEachCellSays) {
  // One text per row, mixing plain values, defaults, a vanishing value and wraps. None is too
  // large for a Single, since storing such a cell throws.
  const model::SettingsRowTexts texts{"3,55", "x", "1e-50", "0,05", "300", "-5", "$1FF", "70000",
                                      "1",    "2", "3",     "-"};
  TSettingsBlock parsed;
  model::ParseSettingsRows(parsed, texts, ',');
  TSettingsBlock stored;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    model::StoreSettingsCell(stored, row, model::ReadSettingsCell(row, texts[row], ','));
  }
  // The whole block is compared, so a byte that no row stores has to match as well.
  EXPECT_EQ(parsed.bytes, stored.bytes);
  // Fixed values catch a fault that both paths share: 300 wraps to 44, 70000 to 4464, and "x" in
  // row 1 gives the default 3.6.
  EXPECT_EQ(parsed.WarningTemperature(), 44);
  EXPECT_EQ(parsed.MaxBalancingDuration(), 4464);
  EXPECT_EQ(parsed.FaultCellVoltage(), 3.6f);
}

TEST(ReadSettingsCell, TooLargeStopsTheStoreAndLeavesTheField) {
  TSettingsBlock block;
  // A value other than zero in row 8's field, so that a partial or cleared store would show.
  block.SetFudgeFactor4(1.5f);
  const TSettingsBlock before = block;
  // The size counts whatever the sign. Reading such a text only marks the cell, as the cases above
  // show for 1e39; the store is what throws.
  EXPECT_THROW(model::StoreSettingsCell(block, 8, model::ReadSettingsCell(8, "-1e39", '.')), platform::FloatError);
  EXPECT_EQ(block.bytes, before.bytes);
}

TEST(ReadMeasuredCell, DefaultsStartTextsAndOverflow) {
  struct Case {
    std::size_t k;
    const char* text;
    char separator;
    CellMark mark;
    // Long double, so that 1e39 and 1e400 can be expected as numbers although a Single, or for
    // 1e400 a double, cannot hold them.
    long double value;
    const char* note;
  };
  // An unreadable text yields the default of its own cell: 13.2 for 0, 6.6 for 2 and 3.3 for 3.
  // "3.35" under a comma thus gives 3.3, not 3.35.
  const std::vector<Case> cases = {
      {0, "13.2", '.', CellMark::None, 13.2L, ""},
      {0, "13.2", ',', CellMark::None, 13.2L, ""},  // the start text: its default is the value it shows
      {3, "3.35", ',', CellMark::NotANumber, 3.3L, "Not a number here: 3,3 will be used."},
      {0, "", '.', CellMark::NotANumber, 13.2L, "Not a number here: 13.2 will be used."},
      {2, "6,6 V", ',', CellMark::NotANumber, 6.6L, "Not a number here: 6,6 will be used."},
      {1, "10", '.', CellMark::None, 10.0L, ""},
      {1, "1e400", '.', CellMark::TooLarge, 1e400L,
       "Too large: \"Cal Calc\" will stop with \"Floating point overflow\"."},
      {0, "1e39", '.', CellMark::TooLarge, 1e39L,
       "Too large for a voltage: \"Cal Calc\" may stop with \"Floating point overflow\"."},
      {3, "-1e39", '.', CellMark::TooLarge, -1e39L,
       "Too large for a voltage: \"Cal Calc\" may stop with \"Floating point overflow\"."},
      {0, "3.4e38", '.', CellMark::None, 3.4e38L, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " '" + c.text + "' " + c.separator);
    const model::MeasuredCell cell = model::ReadMeasuredCell(c.k, c.text, c.separator);
    EXPECT_EQ(cell.mark, c.mark);
    // Compared exactly, without a tolerance: the value must equal the long double literal, also
    // where the text was replaced by a default.
    EXPECT_EQ(cell.value, c.value);
    EXPECT_EQ(cell.note, c.note);
  }
}

}  // namespace
