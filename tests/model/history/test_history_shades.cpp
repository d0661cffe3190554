// A warning or fault period reads as one band from its first poll to its
// last at every zoom: the columns between two polls that both carry it are
// marked too, unless a poll without a reply, a hole or an absence lies
// between; and a span cut anywhere reads the same as one made whole.

#include "model/history/history.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/byte_fields.h"

namespace {

using model::ColumnView;
using model::History;
using model::WallTime;
using protocol::TStatusBlock;
using namespace std::chrono_literals;
namespace mark = model::mark;

const WallTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

TStatusBlock Block(std::uint8_t flags) {
  TStatusBlock b;
  for (std::size_t k = 0; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, 3.6f);
  b.bytes[TStatusBlock::kStateFlags] = flags;
  return b;
}

// One character per poll, a second apart: '.' plain, 'w' warning, 'f'
// fault, 'b' both, '-' no reply, 'p' a pause for the settings before it.
void Polls(History& h, const std::string& polls) {
  WallTime t = kStart;
  for (const char p : polls) {
    if (p == '-') {
      h.AppendGap(t);
    } else if (p == 'p') {
      h.AppendAbsence(model::PollTime::OnOneClock(t - 1s), model::PollTime::OnOneClock(t), model::Hole::SettingsWrite);
      continue;
    } else {
      const std::uint8_t flags = p == 'w' ? TStatusBlock::kWarningBit
                                 : p == 'f' ? TStatusBlock::kFaultBit
                                 : p == 'b' ? TStatusBlock::kWarningBit | TStatusBlock::kFaultBit
                                            : 0;
      h.Append(t, Block(flags));
    }
    t += 1s;
  }
}

// Ten columns a second: per column, 'w', 'f', 'b' or '.' as its marks show.
std::string Shades(const ColumnView& v) {
  std::string out;
  for (std::size_t c = 0; c < v.columns; ++c) {
    const bool w = (v.marks[c] & mark::kWarning) != 0;
    const bool f = (v.marks[c] & mark::kFault) != 0;
    out += w && f ? 'b' : w ? 'w' : f ? 'f' : '.';
  }
  return out;
}

struct ShadeCase {
  const char* name;
  std::string polls;
  std::string columns;  // what the first six seconds read, ten columns each
};

class HistoryShades : public testing::TestWithParam<ShadeCase> {};

TEST_P(HistoryShades, APeriodIsOneBandAndASplitSpanReadsTheSame) {
  const ShadeCase& c = GetParam();
  History h;
  Polls(h, c.polls);
  ColumnView whole;
  h.Decimate(kStart, kStart + 6s, 60, whole);
  EXPECT_EQ(c.columns, Shades(whole));
  // Cut at every column: each part takes its neighbours from the history.
  for (std::size_t cut = 1; cut < 60; ++cut) {
    ColumnView left;
    ColumnView right;
    h.Decimate(kStart, kStart + 100ms * static_cast<long long>(cut), cut, left);
    h.Decimate(kStart + 100ms * static_cast<long long>(cut), kStart + 6s, 60 - cut, right);
    ASSERT_EQ(c.columns, Shades(left) + Shades(right)) << "cut at column " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Periods, HistoryShades,
    testing::Values(
        ShadeCase{"Warning", "..www..", "....................wwwwwwwwwwwwwwwwwwwww..................."},
        ShadeCase{"WarningOnToTheEnd", "...wwwww", "..............................wwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
        ShadeCase{"FaultWithinAWarning", ".wwbbw.", "..........wwwwwwwwwwwwwwwwwwwwbbbbbbbbbbbwwwwwwwwww........."},
        ShadeCase{"NoReplyBreaksIt", ".ww-ww.", "..........wwwwwwwwwww...................wwwwwwwwwww........."},
        ShadeCase{"APauseBreaksIt", ".wwpww", "..........wwwwwwwwwww.........wwwwwwwwwww..................."},
        // Each period ends at its own last poll: the columns before the next are neither.
        ShadeCase{"WarningThenFault", ".wwff.", "..........wwwwwwwwwww.........fffffffffff..................."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
