// The value labels left of the chart's panes: each inside its own pane and
// beside its grid line, none over another, at the sizes the window has on
// common screens.

#include "ui/chart/chart_panes.h"
#include "ui/chart/chart_scale.h"

#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

struct PlaceCase {
  const char* name;
  std::vector<int> rows;  // the ticks' rows, from the bottom up
  int paneTop;
  int paneBottom;
  int lineHeight;
  std::vector<int> tops;  // the labels' top rows, in the ticks' order; -1 for none
};

class ValueLabelPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(ValueLabelPlaces, InsideThePaneBesideTheirLineNoneOverAnother) {
  const PlaceCase& c = GetParam();
  std::vector<int> tops(c.rows.size(), -1);
  for (const ui::ValueLabelPlace& place : ui::PlaceValueLabels(c.rows, c.paneTop, c.paneBottom, c.lineHeight)) {
    ASSERT_LT(place.tick, tops.size());
    tops[place.tick] = place.top;
  }
  EXPECT_EQ(c.tops, tops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueLabelPlaces,
    testing::Values(
        // Far from the edges: centred on the line.
        PlaceCase{"Centred", {180, 150, 120}, 100, 199, 16, {172, 142, 112}},
        // A line on the pane's last row and one on its first: moved inside by half a line.
        PlaceCase{"MovedInsideAtBothEdges", {199, 150, 100}, 100, 199, 16, {184, 142, 100}},
        // Lines closer than a line: the later one is left out.
        PlaceCase{"CrowdedLeftOut", {190, 180, 170, 160, 150}, 100, 199, 16, {182, -1, 162, -1, 142}},
        // Moved inside, the lowest label meets the next: that one is left out.
        PlaceCase{"MovedIntoItsNeighbour", {199, 188, 160}, 100, 199, 16, {184, -1, 152}},
        // A tick outside the pane has no grid line to label.
        PlaceCase{"TickOutsideThePane", {205, 150, 95}, 100, 199, 16, {-1, 142, -1}},
        // A pane lower than a line: no label fits.
        PlaceCase{"PaneLowerThanALine", {110}, 100, 112, 16, {-1}},
        PlaceCase{"PaneOneLineHigh", {110, 100}, 100, 115, 16, {100, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the panes show at the window's sizes: data like a charge's, the
// battery's lowest label right above the temperature's highest where the
// labels were once centred on their lines.
struct PaneData {
  double low;
  double high;
};
constexpr std::array<PaneData, ui::kChartPaneCount> kData = {{{3.281, 3.305}, {0.004, 0.031}, {13.12, 13.22},
                                                             {27.0, 28.0}}};

TEST(ChartValueLabels, NoneCrossesItsPaneOrMeetsAnotherAtTheWindowsSizes) {
  // The chart of the window maximized on screens of 1366 x 768 and 1920 x
  // 1080 (panels of several heights), and around them; lines of several fonts.
  std::vector<QSize> sizes;
  for (const int width : {1350, 1904}) {
    for (int height = 200; height <= 700; height += 7) sizes.emplace_back(width, height);
  }
  for (const QSize size : sizes) {
    const ui::ChartLayout layout(size);
    for (const int lineHeight : {13, 15, 17, 20}) {
      std::vector<QRect> labels;
      for (const ui::PaneLook& look : ui::PaneLooks()) {
        const QRect pane = layout.PaneRect(look.pane);
        const PaneData data = kData[static_cast<std::size_t>(look.pane)];
        const ui::ValueScale scale = ui::FitScale(data.low * look.factor, data.high * look.factor, look.minimumRange,
                                                  std::max(2, pane.height() / ui::kChartTickSpacing));
        int labelled = 0;
        for (const ui::ValueTick& tick : ui::PaneValueTicks(scale, pane, look.factor, lineHeight)) {
          if (!tick.labelled) continue;
          ++labelled;
          const QRect label(0, tick.labelTop, pane.left() - 4, lineHeight);
          EXPECT_GE(label.top(), pane.top()) << look.title << " at " << size.height() << ", line " << lineHeight;
          EXPECT_LE(label.bottom(), pane.bottom()) << look.title << " at " << size.height();
          EXPECT_TRUE(label.top() <= tick.row && tick.row <= label.bottom()) << "beside its grid line";
          for (const QRect& other : labels) {
            EXPECT_FALSE(label.intersects(other))
                << look.title << " " << tick.value << " at " << size.width() << " x " << size.height() << ", line "
                << lineHeight;
          }
          labels.push_back(label);
        }
        if (pane.height() >= 2 * lineHeight) {
          EXPECT_GE(labelled, 1) << look.title << " has a label to read";
        }
      }
    }
  }
}

}  // namespace
