#pragma once
// Two settings blocks side by side, row by row as the settings table shows
// them, or one block beside what the table holds now. A row differs when its
// field differs, even where the shown digits agree, so that no difference
// hides behind the table's rounding.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/settings/settings_texts.h"
#include "protocol/settings_block.h"

namespace model {

struct ComparedSettingsRow {
  std::string label;
  std::string first;   // the row's text for the first block
  std::string second;  // the second block's, or the table's text
  bool differs = false;
  std::string note;  // why a row differs whose texts read alike, or what the table's text stores; empty: nothing to add
};

struct SettingsComparison {
  std::array<ComparedSettingsRow, protocol::kSettingsRowCount> rows;
  // Offsets outside the twelve rows (the markers, the pass-through bytes)
  // whose bytes differ; always empty against the table, which holds none.
  std::vector<std::size_t> otherOffsets;

  std::vector<std::size_t> DifferingRows() const;
};

// Row by row, the fields compared byte by byte.
SettingsComparison CompareSettingsBlocks(const protocol::TSettingsBlock& first, const protocol::TSettingsBlock& second,
                                         char separator);

// The block beside the table's texts. A row differs when a write would not
// store the block's field from the table's text: a text read with a mark
// ("-", letters, a value out of range) differs even if its default happens
// to match, since the table does not show that value.
SettingsComparison CompareWithTable(const protocol::TSettingsBlock& block, const SettingsRowTexts& table,
                                    char separator);

}  // namespace model
