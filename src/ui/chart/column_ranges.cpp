/*
 * Keeps the lowest and highest value of each series per block of 32 columns, so that a range comes
 * from a few stored pairs instead of a pass over the columns. Blocks align to a running column
 * number that grows with each shift, not to the view's left edge, so a scroll drops blocks in
 * front and adds some behind without regrouping the rest. Range reads only what Update last
 * stored.
 */
#include "ui/chart/column_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

// Reads only the block's columns in view: with first_ at 40 and 100 columns, block 1 (32 to 63)
// covers view columns 0 to 23. Relies on first_ and firstBlock_ being set beforehand.
void ColumnRanges::Summarize(const model::ColumnView& view, std::size_t block) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const long long blockFirst = (firstBlock_ + static_cast<long long>(block)) * kBlock;
  const auto from = static_cast<std::size_t>(std::max(blockFirst, first_) - first_);
  const auto to = static_cast<std::size_t>(
      std::clamp(blockFirst + kBlock - first_, 0LL, static_cast<long long>(view.columns)));
  Block& b = blocks_[block];
  for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    for (std::size_t c = from; c < to; ++c) {
      const float l = view.low[s][c];
      const float h = view.high[s][c];
      // NaN fails every comparison, so it is skipped like the infinities.
      if (l < low && l >= -kMax) low = l;
      if (h > high && h <= kMax) high = h;
    }
    b.low[s] = low;
    b.high[s] = high;
  }
}

void ColumnRanges::Update(const model::ColumnView& view, bool afresh, std::size_t shift, const Runs& changed) {
  const auto n = static_cast<long long>(view.columns);
  auto blockOf = [](long long column) { return column >= 0 ? column / kBlock : -((-column + kBlock - 1) / kBlock); };
  if (afresh) {
    first_ = 0;
    firstBlock_ = 0;
    blocks_.assign(static_cast<std::size_t>(blockOf(std::max(n, 1LL) - 1) + 1), Block{});
    for (std::size_t b = 0; b < blocks_.size(); ++b) Summarize(view, b);
    return;
  }
  first_ += static_cast<long long>(shift);
  const long long newFirstBlock = blockOf(first_);
  const long long lastBlock = blockOf(first_ + std::max(n, 1LL) - 1);
  blocks_.erase(blocks_.begin(),
                blocks_.begin() + std::min<long long>(newFirstBlock - firstBlock_, static_cast<long long>(blocks_.size())));
  firstBlock_ = newFirstBlock;
  const std::size_t kept = blocks_.size();
  blocks_.resize(static_cast<std::size_t>(lastBlock - firstBlock_ + 1));
  // A kept last block may have ended at the old right edge; columns that entered it are read only
  // through the changed runs.
  for (std::size_t b = kept; b < blocks_.size(); ++b) Summarize(view, b);
  // The first block lost the columns that left the view.
  if (shift > 0 && !blocks_.empty()) Summarize(view, 0);
  for (const auto& [firstColumn, lastColumn] : changed) {
    if (firstColumn >= lastColumn) continue;
    const long long from = blockOf(first_ + static_cast<long long>(firstColumn)) - firstBlock_;
    const long long to = blockOf(first_ + static_cast<long long>(lastColumn) - 1) - firstBlock_;
    for (long long b = from; b <= to; ++b) Summarize(view, static_cast<std::size_t>(b));
  }
}

std::pair<double, double> ColumnRanges::Range(std::span<const model::Series> series) const {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
  for (const Block& b : blocks_) {
    for (const model::Series s : series) {
      low = std::min(low, b.low[static_cast<std::size_t>(s)]);
      high = std::max(high, b.high[static_cast<std::size_t>(s)]);
    }
  }
  // Still the starting infinities: no value was found.
  if (low > high) return {NAN, NAN};
  return {low, high};
}

}  // namespace ui
