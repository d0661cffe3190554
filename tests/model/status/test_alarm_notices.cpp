// The desktop notification of a warning or a fault: once per period, what
// it says, with and without the controller's thresholds.

#include "model/status/alarm_notices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "protocol/byte_fields.h"

namespace {

using model::AlarmKind;
using protocol::TSettingsBlock;
using protocol::TStatusBlock;

constexpr std::uint8_t kWarning = TStatusBlock::kWarningBit;
constexpr std::uint8_t kFault = TStatusBlock::kFaultBit;

TStatusBlock Block(std::uint8_t flags, std::array<float, 4> cells = {3.30f, 3.31f, 3.32f, 3.33f},
                   std::int8_t temperature = 25) {
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, cells[0]);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, cells[1]);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, cells[2]);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, cells[3]);
  b.bytes[TStatusBlock::kTemperature] = static_cast<std::uint8_t>(temperature);
  b.bytes[TStatusBlock::kStateFlags] = flags;
  return b;
}

TSettingsBlock Thresholds(float warning, float fault, std::uint8_t warningDegrees, std::uint8_t faultDegrees) {
  TSettingsBlock s;
  protocol::WriteSingle(s.bytes, TSettingsBlock::kWarningCellVoltage, warning);
  protocol::WriteSingle(s.bytes, TSettingsBlock::kFaultCellVoltage, fault);
  s.bytes[TSettingsBlock::kWarningTemperature] = warningDegrees;
  s.bytes[TSettingsBlock::kFaultTemperature] = faultDegrees;
  return s;
}

// The polls' flags in turn (-1: a poll without a reply); what was notified at each.
std::vector<std::string> Notified(const std::vector<int>& polls) {
  model::AlarmNotifier notifier;
  std::vector<std::string> notices;
  for (const int flags : polls) {
    const TStatusBlock block = Block(static_cast<std::uint8_t>(flags < 0 ? 0 : flags));
    const auto notice = notifier.Polled(flags < 0 ? nullptr : &block, '.');
    notices.push_back(notice ? notice->title : "");
  }
  return notices;
}

std::vector<int> Repeated(int flags, std::size_t count) { return std::vector<int>(count, flags); }

TEST(AlarmNotifier, OncePerPeriod) {
  const std::string W = "BMS WARNING";
  const std::string F = "BMS FAULT";
  using Polls = std::vector<int>;
  EXPECT_EQ(Notified(Polls{0, kWarning, kWarning, kWarning, 0}), (std::vector<std::string>{"", W, "", "", ""}));
  // Polls without a reply do not end a period.
  EXPECT_EQ(Notified(Polls{kWarning, -1, -1, kWarning}), (std::vector<std::string>{W, "", "", ""}));
  // A flag that flaps at a threshold stays in its period.
  EXPECT_EQ(Notified(Polls{kWarning, 0, kWarning, 0, 0, kWarning}), (std::vector<std::string>{W, "", "", "", "", ""}));
  // A fault is told even during a warning; with a warning at once, as the fault alone.
  EXPECT_EQ(Notified(Polls{kWarning, kWarning | kFault, kWarning}), (std::vector<std::string>{W, F, ""}));
  EXPECT_EQ(Notified(Polls{kWarning | kFault, kWarning, 0}), (std::vector<std::string>{F, "", ""}));
  // A warning that begins during a fault adds nothing.
  EXPECT_EQ(Notified(Polls{kFault, kFault | kWarning, kWarning}), (std::vector<std::string>{F, "", ""}));
  // Other bits are no alarm.
  EXPECT_EQ(Notified(Polls{TStatusBlock::kBalancingBit, 0xF9}), (std::vector<std::string>{"", ""}));

  // A period ends after kPeriodEndsAfter blocks without its flag in a row, not one before.
  Polls almost{kWarning};
  const auto clear = Repeated(0, model::AlarmNotifier::kPeriodEndsAfter - 1);
  almost.insert(almost.end(), clear.begin(), clear.end());
  almost.push_back(kWarning);
  EXPECT_EQ(Notified(almost).back(), "");
  Polls ended = almost;
  ended.insert(ended.end() - 1, 0);
  EXPECT_EQ(Notified(ended).back(), W);
  // Polls without a reply are not blocks without the flag.
  Polls gaps = almost;
  gaps.insert(gaps.end() - 1, -1);
  EXPECT_EQ(Notified(gaps).back(), "");
}

struct TextCase {
  const char* name;
  AlarmKind kind;
  std::array<float, 4> cells;
  std::int8_t temperature;
  bool thresholdsRead;
  char separator;
  const char* text;
};

class AlarmTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(AlarmTexts, NameTheCauseOrWhatMayBeIt) {
  const TextCase& c = GetParam();
  const auto thresholds = c.thresholdsRead ? std::optional(model::AlarmThresholdsOf(Thresholds(3.5f, 3.6f, 40, 50)))
                                           : std::nullopt;
  const model::AlarmNotice notice =
      model::DescribeAlarm(c.kind, Block(0, c.cells, c.temperature), thresholds, c.separator);
  EXPECT_EQ(notice.kind, c.kind);
  EXPECT_EQ(notice.title, c.kind == AlarmKind::Fault ? "BMS FAULT" : "BMS WARNING");
  EXPECT_EQ(notice.text, c.text);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmTexts,
    ::testing::Values(
        TextCase{"HighCell", AlarmKind::Warning, {3.30f, 3.31f, 3.52f, 3.40f}, 25, true, '.',
                 "Cell #3 at 3.52 V, warning at 3.50 V"},
        TextCase{"CommaSeparator", AlarmKind::Fault, {3.61f, 3.31f, 3.32f, 3.40f}, 25, true, ',',
                 "Cell #1 at 3,61 V, fault at 3,60 V"},
        TextCase{"AtTheThreshold", AlarmKind::Warning, {3.30f, 3.31f, 3.32f, 3.50f}, 25, true, '.',
                 "Cell #4 at 3.50 V, warning at 3.50 V"},
        TextCase{"Temperature", AlarmKind::Fault, {3.30f, 3.31f, 3.32f, 3.33f}, 51, true, '.',
                 "Battery temperature 51 \u00B0C, fault at 50 \u00B0C"},
        TextCase{"Both", AlarmKind::Warning, {3.30f, 3.55f, 3.32f, 3.33f}, 41, true, '.',
                 "Cell #2 at 3.55 V, warning at 3.50 V; battery temperature 41 \u00B0C, warning at 40 \u00B0C"},
        // Over the warning's threshold but not the fault's: the fault's cause is not known.
        TextCase{"BelowTheThresholds", AlarmKind::Fault, {3.30f, 3.55f, 3.32f, 3.33f}, 41, true, '.',
                 "Highest cell #2 at 3.55 V; battery temperature 41 \u00B0C"},
        TextCase{"NoSettingsRead", AlarmKind::Warning, {3.30f, 3.55f, 3.55f, 3.33f}, -5, false, '.',
                 "Highest cell #2 at 3.55 V; battery temperature -5 \u00B0C"},
        TextCase{"NotANumberCellPassedOver", AlarmKind::Warning, {kNaN, 3.31f, 3.32f, 3.62f}, 25, true, '.',
                 "Cell #4 at 3.62 V, warning at 3.50 V"},
        TextCase{"NoCellReadsANumber", AlarmKind::Warning, {kNaN, kNaN, kNaN, kNaN}, 25, false, '.',
                 "No cell voltage; battery temperature 25 \u00B0C"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(AlarmNotifier, UsesTheThresholdsOfTheLastRead) {
  model::AlarmNotifier notifier;
  const TStatusBlock hot = Block(kWarning, {3.30f, 3.31f, 3.32f, 3.33f}, 36);
  EXPECT_EQ(notifier.Polled(&hot, '.')->text, "Highest cell #4 at 3.33 V; battery temperature 36 \u00B0C");

  notifier.SettingsRead(Thresholds(3.5f, 3.6f, 35, 45));
  const TStatusBlock clear = Block(0);
  for (std::size_t i = 0; i < model::AlarmNotifier::kPeriodEndsAfter; ++i) EXPECT_FALSE(notifier.Polled(&clear, '.'));
  EXPECT_EQ(notifier.Polled(&hot, '.')->text, "Battery temperature 36 \u00B0C, warning at 35 \u00B0C");
}

}  // namespace
