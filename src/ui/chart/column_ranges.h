#pragma once
// The least and greatest value of each series over the chart's columns in
// view, kept per block of columns: a poll that changes a few columns updates
// a few blocks, not the whole width, and a view that moves on by whole
// columns keeps the blocks it still shows. Infinite values, which cannot be
// drawn, are left out.

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "model/history/history.h"

namespace ui {

class ColumnRanges {
 public:
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  // After the columns changed: all of them (`afresh`), or the `changed` runs
  // ([first, last) each) once the view moved on by `shift` columns, which
  // those runs then include.
  void Update(const model::ColumnView& view, bool afresh, std::size_t shift, const Runs& changed);
  // Over `series` together: NaN and NaN when no column holds a value.
  std::pair<double, double> Range(std::span<const model::Series> series) const;

 private:
  static constexpr long long kBlock = 32;
  struct Block {
    std::array<float, model::kSeriesCount> low;
    std::array<float, model::kSeriesCount> high;
  };
  void Summarize(const model::ColumnView& view, std::size_t block);

  long long first_ = 0;       // the running number of the view's first column
  long long firstBlock_ = 0;  // the block that holds it
  std::vector<Block> blocks_;
};

}  // namespace ui
