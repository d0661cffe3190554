// The chart picture's columns between repaints: while the view stays or moves
// on by whole columns, the min/max per column is shifted along and only the
// columns whose samples changed are decimated again, so that a poll costs a
// few columns, not the hours in view.

#include <algorithm>

#include "ui/chart/chart_picture.h"

namespace ui {
namespace {

using std::chrono::milliseconds;

// Moves every column `by` places to the left, every field of it (the hatch of
// an absence goes by `absent`); the last `by` are left as they were.
void ShiftColumns(model::ColumnView& view, std::size_t by) {
  auto shift = [by](auto& values) { std::move(values.begin() + static_cast<std::ptrdiff_t>(by), values.end(), values.begin()); };
  for (auto& series : view.low) shift(series);
  for (auto& series : view.high) shift(series);
  shift(view.marks);
  shift(view.gap);
  shift(view.joined);
  shift(view.filled);
  shift(view.absent);
}

// Widens `range` to take in [from, to].
void Widen(std::optional<TimeRange>& range, model::WallTime from, model::WallTime to) {
  if (range) {
    range->first = std::min(range->first, from);
    range->second = std::max(range->second, to);
  } else {
    range.emplace(from, to);
  }
}

// Puts every column of `part` into `view` from column `at` on, every field of it.
void PutColumns(const model::ColumnView& part, std::size_t at, model::ColumnView& view) {
  auto put = [at](const auto& from, auto& to) {
    std::copy(from.begin(), from.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
  };
  for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
    put(part.low[s], view.low[s]);
    put(part.high[s], view.high[s]);
  }
  put(part.marks, view.marks);
  put(part.gap, view.gap);
  put(part.joined, view.joined);
  put(part.filled, view.filled);
  put(part.absent, view.absent);
}

}  // namespace

void ChartPicture::NoteNewest(model::WallTime from, model::WallTime to) { Widen(changedNewest_, from, to); }

void ChartPicture::NoteOldest(model::WallTime from, model::WallTime to) { Widen(changedOldest_, from, to); }

void ChartPicture::UpdateColumns(const QRect& plot, model::WallTime from, long long columnMs) {
  const auto n = static_cast<std::size_t>(plot.width());
  const long long w = columnMs;
  changedColumns_.clear();
  shift_ = 0;
  bool afresh = !columnsValid_ || columnsSize_ != plot.size() || columnMs_ != w || columns_.columns != n;
  if (!afresh) {
    const long long moved = (from - columnsFrom_).count();
    afresh = moved < 0 || moved % w != 0 || moved / w >= static_cast<long long>(n);
    if (!afresh) shift_ = static_cast<std::size_t>(moved / w);
  }
  const auto columnOf = [&](model::WallTime t) {
    return std::clamp<long long>((t - from).count() / w, 0, static_cast<long long>(n) - 1);
  };
  const model::WallTime to = from + milliseconds{w * static_cast<long long>(n)};
  if (!afresh) {
    if (shift_ > 0) {
      ShiftColumns(columns_, shift_);
      changedColumns_.emplace_back(n - shift_, n);
    }
    for (const auto& range : {changedOldest_, changedNewest_}) {
      if (!range || range->second < from || range->first >= to) continue;
      changedColumns_.emplace_back(columnOf(range->first), columnOf(range->second) + 1);
    }
    std::sort(changedColumns_.begin(), changedColumns_.end());
    // Overlapping runs as one, so that no column is decimated twice.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const auto& run : changedColumns_) {
      if (!runs.empty() && run.first <= runs.back().second) {
        runs.back().second = std::max(runs.back().second, run.second);
      } else {
        runs.push_back(run);
      }
    }
    changedColumns_ = std::move(runs);
    for (const auto& [first, last] : changedColumns_) {
      history_.Decimate(from + milliseconds{w * static_cast<long long>(first)},
                        from + milliseconds{w * static_cast<long long>(last)}, last - first, scratch_);
      PutColumns(scratch_, first, columns_);
    }
  } else {
    history_.Decimate(from, to, n, columns_);
  }
  ranges_.Update(columns_, afresh, shift_, changedColumns_);
  columnsAfresh_ = afresh;
  changedNewest_.reset();
  changedOldest_.reset();
  columnsValid_ = true;
  columnsSize_ = plot.size();
  columnMs_ = w;
  columnsFrom_ = from;
}

}  // namespace ui
