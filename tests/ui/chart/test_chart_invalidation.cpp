// What of the history chart a poll and a repaint draw again, worked out
// without a widget: a chart of steady readings, a column a second, as the
// screen shows it, and per case what changed since.

#include "ui/chart/chart_invalidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>

#include "protocol/byte_fields.h"

namespace {

using namespace std::chrono_literals;
using model::Series;
using protocol::TStatusBlock;
using ui::ChartLayout;
using ui::ChartPane;

// Parameterised tests for two decisions: ui::ChangedByPoll says which widget region a poll makes
// stale, and ui::RedrawnAtRepaint says which parts of the plot's image a repaint draws anew and
// what it leaves for later. Both start from the same steady state, built in order: a status block,
// columns around its values, then the scales fitted to those columns. A case's function alters
// that state in place just before the call, and the test compares the resulting regions with ones
// worked out from the layout. The state is linked by pointers, so edits to the columns or the
// block reach the code under test without rebuilding anything.
constexpr QSize kChartSize{600, 300};
constexpr long long kColumnMs = 1000;
// A whole second, so column k begins exactly kColumnMs * k after it and the cases can move the
// view by whole columns.
const model::WallTime kFrom{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

// The defaults are the steady state, so a case names only the field that departs from it, as in
// Block({.cell1 = 3.9f}).
struct Readings {
  float cell1 = 3.6f;
  bool warning = false;
};

// The highest and lowest cell voltages are written as constants and do not follow r.cell1. A case
// that raises cell 1 to 3.9 therefore still reports 3.61 as the highest, and the change reaches
// the chart through the first cell's own field.
TStatusBlock Block(const Readings& r) {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, r.cell1);
  // Cells 2 to 4 follow cell 1 at steps of four bytes, one single each, and stay at 3.6 whatever
  // the case does to cell 1.
  for (std::size_t k = 1; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.6f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, 3.61f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, 3.6f);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 14.4f);
  b.bytes[TStatusBlock::kTemperature] = 25;
  if (r.warning) b.bytes[TStatusBlock::kStateFlags] |= TStatusBlock::kWarningBit;
  return b;
}

// Every column of the plot holds the steady readings, a little either side.
model::ColumnView SteadyColumns(std::size_t n) {
  // Low and high lie 0.002 either side of the value, so a steady 3.6 gives a band of 3.598 to
  // 3.602. A repeated steady sample stays inside it, while the 3.603 of one case widens the column
  // without leaving the scale.
  model::ColumnView v;
  v.columns = n;
  const TStatusBlock steady = Block({});
  for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
    const float value = model::SeriesValue(steady, static_cast<Series>(s));
    v.low[s].assign(n, value - 0.002f);
    v.high[s].assign(n, value + 0.002f);
  }
  v.marks.assign(n, 0);
  v.gap.assign(n, 0);
  v.joined.assign(n, 1);
  // Each column counts as having samples. Cases that want a shaded or hatched column must clear
  // this flag as well as set the shade, since a filled column shows no hatch.
  v.filled.assign(n, 1);
  v.absent.assign(n, model::Hole::None);
  return v;
}

// The scales as the picture fits them to the columns.
ui::ChartShown ShownFor(const ChartLayout& layout, const model::ColumnView& columns) {
  // Holds the address of the caller's columns, so these must outlive the result. That is also how
  // a case's later edits to the columns become part of what is on screen.
  ui::ChartShown shown{.valid = true,
                       .plotSize = layout.plot.size(),
                       .columnMs = kColumnMs,
                       .paletteKey = 7,
                       .from = kFrom,
                       .columns = &columns,
                       .columnsCurrent = true};
  for (const ui::PaneLook& look : ui::PaneLooks()) {
    // Starting from the infinities lets the first series set both ends. Column 0 stands for the
    // whole view because SteadyColumns makes all columns alike.
    double low = INFINITY;
    double high = -INFINITY;
    for (const Series s : look.series) {
      low = std::min<double>(low, columns.low[static_cast<std::size_t>(s)][0]);
      high = std::max<double>(high, columns.high[static_cast<std::size_t>(s)][0]);
    }
    const auto pane = static_cast<std::size_t>(look.pane);
    // Ranges stay in the unit of the readings, while the scales are fitted after multiplying by
    // the pane's factor. The two must not be compared directly for a pane whose factor is not 1.
    shown.ranges[pane] = {low, high};
    shown.scales[pane] = ui::FitScale(low * look.factor, high * look.factor, look.minimumRange,
                                      std::max(2, layout.PaneRect(look.pane).height() / ui::kChartTickSpacing));
  }
  return shown;
}

// Polls a second apart in the newest columns: the plot's last column is the
// one under the frames, the newest sample falls into the one before it.
struct PollCase {
  const char* name;
  // Runs after everything is built and may alter any of the four; what it leaves alone keeps the
  // steady state.
  std::function<void(ui::ChartShown&, ui::ChartPoll&, model::ColumnView&, TStatusBlock&)> change;
  // When true, only this and the shift are checked, and the three flags below are ignored.
  bool whole;             // all of the chart
  // Checked in the whole-chart cases too, where it must be 0: nothing on screen is reused, so
  // nothing is moved.
  int shift;              // columns the plot on screen moves
  // Both touched columns must be covered, even where the case alters only the newer one.
  bool fullHeight;        // the touched columns from top to bottom of the plot
  bool cellsPaneAnew;     // the cells pane with its value labels
  bool oldestColumns;     // the columns of the oldest samples at the left
};

class ChartPollInvalidation : public testing::TestWithParam<PollCase> {};

TEST_P(ChartPollInvalidation, RepaintsWhatThePollChanged) {
  const PollCase& c = GetParam();
  const ChartLayout layout(kChartSize);
  const QRect plot = layout.plot;
  const int n = plot.width();
  model::ColumnView columns = SteadyColumns(static_cast<std::size_t>(n));
  ui::ChartShown shown = ShownFor(layout, columns);
  TStatusBlock block = Block({});
  // With n columns numbered from 0, the newest sample lies 300 ms into column n - 2. The previous
  // one, 800 ms earlier, lies 500 ms into column n - 3, so the poll touches two neighbouring
  // columns.
  const model::WallTime newest = kFrom + std::chrono::milliseconds{kColumnMs * (n - 2) + 300};
  ui::ChartPoll poll{.layout = layout,
                     .lineHeight = 14,
                     .titleWidths = {90, 200, 110, 90},
                     .columnMs = kColumnMs,
                     .paletteKey = 7,
                     .readOut = false,
                     .from = kFrom,
                     .block = &block,
                     .previous = newest - 800ms,
                     .newest = newest,
                     .changedOldest = std::nullopt};
  // The poll points at the block and the shown state at the columns, so edits made here are seen
  // by the call below.
  c.change(shown, poll, columns, block);
  const ui::PollChange change = ui::ChangedByPoll(shown, poll);

  EXPECT_EQ(c.shift, change.shift);
  if (c.whole) {
    // Takes the poll's layout, not the local one: the resize case replaces it, and the region must
    // cover the new size.
    EXPECT_EQ(QRegion(poll.layout.whole), change.region);
    return;
  }
  // From the previous sample's column to the one after the newest, in the
  // view as it is now; never the last column, which the frames cover.
  const auto columnOf = [&](model::WallTime t) {
    return plot.left() + static_cast<int>((t - poll.from).count() / kColumnMs);
  };
  // The cap matters here: the column after the newest would be n - 1, the last one, so the
  // rectangle ends at n - 2 and spans columns n - 3 and n - 2.
  const QRect touched(QPoint(columnOf(poll.previous), plot.top()),
                      QPoint(std::min(plot.right() - 1, columnOf(poll.newest) + 1), plot.bottom()));
  const QRegion inTouched = change.region.intersected(touched);
  EXPECT_FALSE(inTouched.isEmpty());
  EXPECT_EQ(c.fullHeight, inTouched == QRegion(touched));
  // The newest reading's row of the cells pane is drawn in any case.
  const ui::ValueScale& cells = shown.scales[0];
  // The factor of 1.0 means cell voltages are drawn in their own unit, so 3.6 can be passed to the
  // map as it is. Cells 2 to 4 hold that value in each case, even when cell 1 is changed.
  const ui::YMap y(cells.low, cells.high, layout.PaneRect(ChartPane::Cells), 1.0);
  EXPECT_TRUE(change.region.contains(QPoint(touched.left(), static_cast<int>(y(3.6f)))));
  const QRect cellsWithLabels = layout.PaneWithLabels(ChartPane::Cells, poll.lineHeight);
  EXPECT_EQ(c.cellsPaneAnew, change.region.intersected(cellsWithLabels) == QRegion(cellsWithLabels));
  // A pane drawn anew reaches across the full width, the last column included, so this holds only
  // for the narrower repaints.
  if (!c.cellsPaneAnew) {
    EXPECT_FALSE(change.region.intersects(QRect(plot.right(), plot.top(), 1, plot.height())))
        << "the column under the frames";
  }
  // The probe is column 2, in the middle of the 1 s to 3 s stretch that the folding case reports
  // as changed.
  EXPECT_EQ(c.oldestColumns, change.region.contains(QPoint(plot.left() + 2, plot.center().y())));
  // The column the view moved into, and the time labels that came into view.
  const QRect movedInto(plot.right() - c.shift, plot.top(), c.shift, plot.height());
  if (c.shift > 0) {
    EXPECT_EQ(QRegion(movedInto), change.region.intersected(movedInto));
  }
  EXPECT_EQ(c.shift > 0, change.region.contains(QPoint(plot.right() - 40, plot.bottom() + 5)));
}

// The baseline: the new sample repeats values the columns already cover, so only the rows its
// lines pass through are stale.
const auto kSame = [](ui::ChartShown&, ui::ChartPoll&, model::ColumnView&, TStatusBlock&) {};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartPollInvalidation,
    testing::Values(
        PollCase{"InTheNewestColumn_RowsOnly", kSame, false, 0, false, false, false},
        PollCase{"WithoutBlock_FullHeight",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.block = nullptr; }, false, 0, true, false, false},
        PollCase{"SecondPollBeforeTheRepaint_FullHeight",
                 [](ui::ChartShown& s, auto&, auto&, auto&) { s.columnsCurrent = false; }, false, 0, true, false,
                 false},
        PollCase{"WarningComes_FullHeight",
                 [](auto&, auto&, auto&, TStatusBlock& b) { b = Block({.warning = true}); }, false, 0, true, false,
                 false},
        PollCase{"WarningStays_RowsOnly",
                 [](auto&, auto&, model::ColumnView& v, TStatusBlock& b) {
                   b = Block({.warning = true});
                   // The columns already carry the warning mark, so another warning sample adds no
                   // new shade. In the case above the marks are 0 and the same block calls for the
                   // full height.
                   std::fill(v.marks.begin(), v.marks.end(), model::mark::kWarning);
                 },
                 false, 0, false, false, false},
        PollCase{"GapShadeGoes_FullHeight",
                 [](auto&, auto&, model::ColumnView& v, auto&) {
                   // The column of the newest sample, n - 2. Having a gap and no samples, it is
                   // shaded until this poll puts a sample in it.
                   const std::size_t last = v.columns - 2;
                   v.gap[last] = 1;
                   v.filled[last] = 0;
                 },
                 false, 0, true, false, false},
        // A sample where nothing polled before: the hatch goes.
        PollCase{"NotRunningHatchGoes_FullHeight",
                 [](auto&, auto&, model::ColumnView& v, auto&) {
                   const std::size_t last = v.columns - 2;
                   v.absent[last] = model::Hole::NotRunning;
                   v.filled[last] = 0;
                 },
                 false, 0, true, false, false},
        PollCase{"OtherAdapterHatchGoes_FullHeight",
                 [](auto&, auto&, model::ColumnView& v, auto&) {
                   const std::size_t last = v.columns - 2;
                   v.absent[last] = model::Hole::OtherAdapter;
                   v.filled[last] = 0;
                 },
                 false, 0, true, false, false},
        // A column with samples beside an absence keeps no hatch to lose.
        PollCase{"AbsenceBesideSamples_RowsOnly",
                 [](auto&, auto&, model::ColumnView& v, auto&) {
                   // Differs from the hatch cases only in that filled stays 1.
                   v.absent[v.columns - 2] = model::Hole::NotRunning;
                 },
                 false, 0, false, false, false},
        PollCase{"ScaleChanges_PaneWithLabels",
                 [](auto&, auto&, auto&, TStatusBlock& b) { b = Block({.cell1 = 3.9f}); }, false, 0, false, true,
                 false},
        PollCase{"WiderWithinTheScale_RowsOnly",
                 [](auto&, auto&, auto&, TStatusBlock& b) { b = Block({.cell1 = 3.603f}); }, false, 0, false,
                 false, false},
        PollCase{"ViewMovesOnByAColumn",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) {
                   // The view and both samples move together, so the samples keep their places in
                   // columns n - 3 and n - 2. The moved-into column is n - 2 only, which leaves n
                   // - 3 drawn by rows and the touched pair short of full height.
                   p.from += 1s;
                   p.previous += 1s;
                   p.newest += 1s;
                 },
                 false, 1, false, false, false},
        // The columns it moved into hold the newest ones: drawn whole.
        PollCase{"ViewMovesOnByThreeColumns_FullHeight",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) {
                   // The three columns moved into, n - 4 to n - 2, now include both touched ones,
                   // hence the full height.
                   p.from += 3s;
                   p.previous += 3s;
                   p.newest += 3s;
                 },
                 false, 3, true, false, false},
        PollCase{"OldestFoldedInView",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.changedOldest.emplace(kFrom + 1s, kFrom + 3s); },
                 false, 0, false, false, true},
        PollCase{"OldestFoldedOutOfView",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.changedOldest.emplace(kFrom - 9s, kFrom - 2s); },
                 false, 0, false, false, false},
        PollCase{"ViewMovesByPartOfAColumn_All",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.from += 500ms; }, true, 0, false, false, false},
        PollCase{"ViewMovesBack_All", [](auto&, ui::ChartPoll& p, auto&, auto&) { p.from -= 1s; }, true, 0, false,
                 false, false},
        PollCase{"ViewMovesOnByTheWholePlot_All",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.from += std::chrono::hours{1}; }, true, 0, false,
                 false, false},
        PollCase{"Resized_All",
                 [](auto&, ui::ChartPoll& p, auto&, auto&) { p.layout = ChartLayout(QSize(601, 300)); }, true, 0,
                 false, false, false},
        PollCase{"Zoomed_All", [](auto&, ui::ChartPoll& p, auto&, auto&) { p.columnMs = 2000; }, true, 0, false,
                 false, false},
        PollCase{"PaletteChanged_All", [](auto&, ui::ChartPoll& p, auto&, auto&) { p.paletteKey = 8; }, true, 0,
                 false, false, false},
        PollCase{"ReadOutShown_All", [](auto&, ui::ChartPoll& p, auto&, auto&) { p.readOut = true; }, true, 0,
                 false, false, false},
        PollCase{"NothingDrawnYet_All", [](ui::ChartShown& s, auto&, auto&, auto&) { s.valid = false; }, true, 0,
                 false, false, false},
        PollCase{"NoDataInView_All",
                 [](ui::ChartShown& s, auto&, auto&, auto&) { s.ranges[2] = {NAN, NAN}; }, true, 0, false, false,
                 false}),
    [](const auto& info) { return info.param.name; });

// At the repaint: which parts of the plot's image are drawn again.
struct RepaintCase {
  const char* name;
  std::function<void(ui::PlotDrawn&, ui::PlotToDraw&)> change;
  bool all;
  // Compared only when all is false.
  bool cellsPane;  // the cells pane whole
  // Compared in each case, including those that redraw everything.
  bool later;      // something beyond the exposed region is left for the next repaint
};

class ChartRepaintInvalidation : public testing::TestWithParam<RepaintCase> {};

TEST_P(ChartRepaintInvalidation, DrawsTheChangedPartsOfTheImage) {
  const RepaintCase& c = GetParam();
  const ChartLayout layout(kChartSize);
  const QRect plot = layout.plot;
  const auto n = static_cast<std::size_t>(plot.width());
  const model::ColumnView columns = SteadyColumns(n);
  const ui::ChartShown shown = ShownFor(layout, columns);
  // Size, palette, scales and ticks agree with the request below, so without a case's change the
  // image can be kept apart from the changed columns.
  ui::PlotDrawn drawn{.valid = true,
                      .imageSize = plot.size(),
                      .paletteKey = 7,
                      .scales = shown.scales,
                      .tickColumns = {100, 210, 320, 430}};
  // The newest column and the one the poll before wrote into.
  const QRect exposed(plot.left() + static_cast<int>(n) - 3, plot.top(), 3, plot.height());
  // Runs in changed are half-open: {n - 3, n - 2} is the single column n - 3. The tick columns are
  // copied from drawn, so a case can move them here without moving those of the image.
  ui::PlotToDraw next{.layout = layout,
                      .lineHeight = 14,
                      .columns = n,
                      .columnsAfresh = false,
                      .shift = 0,
                      .changed = {{n - 3, n - 2}},
                      .paletteKey = 7,
                      .scales = shown.scales,
                      .tickColumns = drawn.tickColumns,
                      .exposed = exposed};
  c.change(drawn, next);
  const ui::PlotRedraw redraw = ui::RedrawnAtRepaint(drawn, next);

  EXPECT_EQ(c.all, redraw.all);
  // Joined into one region, so the checks do not depend on how the clips are split, ordered or
  // overlapped.
  QRegion clips;
  for (const QRect& clip : redraw.clips) clips += clip;
  if (c.all) {
    EXPECT_EQ(QRegion(plot), clips);
  } else {
    // A changed column and the one after it, where its line reaches.
    for (const auto& [first, last] : next.changed) {
      // For the run {n - 3, n - 2} the right end becomes n - 1, giving columns n - 3 and n - 2.
      // For {n - 2, n} it is capped at n, as there is no column beyond the plot.
      const int right = std::min(static_cast<int>(n), static_cast<int>(last) + 1);
      const QRect run(plot.left() + static_cast<int>(first), plot.top(), right - static_cast<int>(first),
                      plot.height());
      EXPECT_EQ(QRegion(run), clips.intersected(run));
    }
    const QRect cells = layout.PaneRect(ChartPane::Cells);
    EXPECT_EQ(c.cellsPane, clips.intersected(cells) == QRegion(cells));
    // A point far from the changed columns and in another pane: redrawing one pane must not spill
    // over into the others.
    EXPECT_FALSE(clips.contains(QPoint(plot.left() + 10, layout.PaneRect(ChartPane::Battery).center().y())));
  }
  EXPECT_EQ(c.later, !redraw.later.isEmpty());
  // The pane's labels lie outside the exposed columns, so this repaint cannot show them and they
  // have to be asked for again.
  if (c.cellsPane && c.later) {
    EXPECT_TRUE(redraw.later.contains(layout.PaneWithLabels(ChartPane::Cells, 14).topLeft()));
  }
  // The whole chart is requested, not just what remains outside the exposed region.
  if (c.all && c.later) {
    EXPECT_EQ(QRegion(layout.whole), redraw.later);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartRepaintInvalidation,
    testing::Values(
        RepaintCase{"ChangedColumns", [](auto&, auto&) {}, false, false, false},
        RepaintCase{"MovedOnWithTheTicks",
                    [](auto&, ui::PlotToDraw& next) {
                      next.shift = 2;
                      // Each tick moves by the same 2 columns as the image, 100 to 98 for the
                      // first, so the grid lines already drawn stay right. The next case moves one
                      // tick from 210 to 211 with no shift, and the image cannot be reused.
                      for (int& x : next.tickColumns) x -= 2;
                      // The two columns shifted in at the right have no earlier picture to keep.
                      next.changed.push_back({next.columns - 2, next.columns});
                    },
                    false, false, false},
        RepaintCase{"ATickMovedAlone_All", [](auto&, ui::PlotToDraw& next) { next.tickColumns[1] += 1; }, true,
                    false, true},
        RepaintCase{"ScaleChanged_PaneAndLabels",
                    [](auto&, ui::PlotToDraw& next) { next.scales[0].high += 0.01; }, false, true, true},
        RepaintCase{"ScaleChangedAllExposed",
                    [](auto&, ui::PlotToDraw& next) {
                      next.scales[0].high += 0.01;
                      // With the whole chart exposed, the labels can be drawn in this same
                      // repaint, so nothing is left for later. The case before differs only in
                      // this.
                      next.exposed = next.layout.whole;
                    },
                    false, true, false},
        RepaintCase{"ColumnsAfresh_All", [](auto&, ui::PlotToDraw& next) { next.columnsAfresh = true; }, true, false,
                    true},
        RepaintCase{"ColumnsAfreshAllExposed_All",
                    [](auto&, ui::PlotToDraw& next) {
                      next.columnsAfresh = true;
                      // Everything is still drawn anew, but no second repaint is needed.
                      next.exposed = next.layout.whole;
                    },
                    true, false, false},
        RepaintCase{"Resized_All", [](ui::PlotDrawn& drawn, auto&) { drawn.imageSize += QSize(1, 0); }, true, false,
                    true},
        RepaintCase{"PaletteChanged_All", [](auto&, ui::PlotToDraw& next) { next.paletteKey = 8; }, true, false,
                    true},
        RepaintCase{"NothingDrawnYet_All", [](ui::PlotDrawn& drawn, auto&) { drawn.valid = false; }, true, false,
                    true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
