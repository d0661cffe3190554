// Two settings blocks, or a block and the table, side by side row by row.

#include "model/settings/settings_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/settings/settings_texts.h"

namespace {

using protocol::TSettingsBlock;

// A block as a controller holds it after a write of the defaults.
TSettingsBlock Defaults() {
  TSettingsBlock b;
  model::SettingsRowTexts none;
  none.fill("-");
  model::ParseSettingsRows(b, none, '.');
  b.SetLeadMarker(TSettingsBlock::kMarker);
  b.SetTailMarker(TSettingsBlock::kMarker);
  return b;
}

TEST(CompareSettingsBlocks, MarksTheRowsWhoseFieldsDiffer) {
  const TSettingsBlock first = Defaults();
  TSettingsBlock second = first;
  protocol::WriteSingle(second.bytes, TSettingsBlock::kSafeCellVoltage, 3.05f);  // row 2
  second.bytes[TSettingsBlock::kFaultTemperature] = 55;                          // row 5
  protocol::WriteU16(second.bytes, TSettingsBlock::kMaxBalancingDuration, 301);   // row 7, its low byte only
  second.SetFudgeFactor1(2.0123f);                                               // row 11

  const model::SettingsComparison compared = model::CompareSettingsBlocks(first, second, ',');
  EXPECT_EQ(compared.DifferingRows(), (std::vector<std::size_t>{2, 5, 7, 11}));
  EXPECT_EQ(compared.rows[2].label, "Safe Cell Voltage, V");
  EXPECT_EQ(compared.rows[2].first, "3,1000");
  EXPECT_EQ(compared.rows[2].second, "3,0500");
  EXPECT_EQ(compared.rows[7].first, "300");
  EXPECT_EQ(compared.rows[7].second, "301");
  EXPECT_EQ(compared.rows[11].second, "2,0123");
  EXPECT_EQ(compared.rows[0].first, compared.rows[0].second);
  EXPECT_TRUE(compared.rows[2].note.empty());
  EXPECT_TRUE(compared.otherOffsets.empty());

  EXPECT_TRUE(model::CompareSettingsBlocks(first, first, '.').DifferingRows().empty());
}

TEST(CompareSettingsBlocks, ADifferenceBeyondTheShownDigitsStillDiffers) {
  const TSettingsBlock first = Defaults();
  TSettingsBlock second = first;
  second.SetFudgeFactor4(5.00001f);  // shows as 5.0000, as row 8 of the first does

  const model::SettingsComparison compared = model::CompareSettingsBlocks(first, second, '.');
  EXPECT_EQ(compared.DifferingRows(), (std::vector<std::size_t>{8}));
  EXPECT_EQ(compared.rows[8].first, compared.rows[8].second);
  EXPECT_EQ(compared.rows[8].note, "The values differ beyond the digits shown.");
}

TEST(CompareSettingsBlocks, NamesTheBytesNoRowShows) {
  const TSettingsBlock first = Defaults();
  TSettingsBlock second = first;
  second.SetLeadMarker(0x54);
  second.bytes[TSettingsBlock::kPassThroughBytes + 3] = 0x01;

  const model::SettingsComparison compared = model::CompareSettingsBlocks(first, second, '.');
  EXPECT_TRUE(compared.DifferingRows().empty());
  EXPECT_EQ(compared.otherOffsets, (std::vector<std::size_t>{0, 20}));
}

TEST(CompareWithTable, ARowDiffersWhenAWriteOfItsTextWouldNotStoreTheBlocksField) {
  const TSettingsBlock block = Defaults();  // 3.5000 in row 0, 40 in row 4, 300 in row 7
  struct Case {
    std::size_t row;
    std::string text;
    bool differs;
    bool noted;
  };
  const std::vector<Case> cases{
      {0, "3.5000", false, false},  // as the table shows the block
      {0, "3.5", false, false},     // other words, the same Single
      {0, "3.50001", true, false},  // another Single
      {0, "3.4999", true, false},
      {0, "-", true, true},         // shows no value, though its default is the block's
      {0, "abc", true, true},
      {4, "40", false, false},
      {4, "+40", false, false},
      {4, "296", true, true},       // wraps to 40 in its byte, yet it is not what the table says
      {4, "41", true, false},
      {7, "300", false, false},
      {7, "0x12C", false, false},
      {7, "70000", true, true},
  };
  for (const Case& c : cases) {
    model::SettingsRowTexts table = model::SettingsTexts(block, '.');
    table[c.row] = c.text;
    const model::SettingsComparison compared = model::CompareWithTable(block, table, '.');
    EXPECT_EQ(compared.rows[c.row].differs, c.differs) << c.row << " " << c.text;
    EXPECT_EQ(!compared.rows[c.row].note.empty(), c.noted) << c.row << " " << c.text;
    EXPECT_EQ(compared.rows[c.row].second, c.text);
    EXPECT_EQ(compared.DifferingRows().size(), c.differs ? 1u : 0u) << c.row << " " << c.text;
    EXPECT_TRUE(compared.otherOffsets.empty());
  }
}

TEST(CompareWithTable, ReadsTheTableWithTheLocalesSeparator) {
  const TSettingsBlock block = Defaults();
  model::SettingsRowTexts table = model::SettingsTexts(block, ',');
  table[3] = "0,05";
  EXPECT_TRUE(model::CompareWithTable(block, table, ',').DifferingRows().empty());
  table[3] = "0.05";  // a full stop is not the separator here
  EXPECT_EQ(model::CompareWithTable(block, table, ',').DifferingRows(), (std::vector<std::size_t>{3}));
}

}  // namespace
