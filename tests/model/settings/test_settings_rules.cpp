// The settings rules on blocks that no typed value makes: non-finite Singles
// a controller may hold, and values shown with the locale's separator. The
// rules against typed values are the table that uvra-cli and the window share.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/settings/settings_rules.h"
#include "protocol/byte_fields.h"
#include "protocol/settings_block.h"

namespace {

using protocol::TSettingsBlock;

// The controller's start settings.
TSettingsBlock StartSettings() {
  TSettingsBlock b;
  b.SetFudgeFactor1(2.0f);
  b.SetFudgeFactor2(3.0f);
  b.SetFudgeFactor3(4.0f);
  b.SetFudgeFactor4(5.0f);
  // Safe at 3.1 V, warning at 3.5 V and fault at 3.6 V rise in the order the cell voltage rule
  // asks for. The tests below start from this block, which breaks no rule, so the messages they
  // get come from their own changes alone.
  protocol::WriteSingle(b.bytes, TSettingsBlock::kWarningCellVoltage, 3.5f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kFaultCellVoltage, 3.6f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kSafeCellVoltage, 3.1f);
  protocol::WriteSingle(b.bytes, TSettingsBlock::kBalanceVoltageDifference, 0.05f);
  b.bytes[TSettingsBlock::kWarningTemperature] = 40;
  b.bytes[TSettingsBlock::kFaultTemperature] = 50;
  b.bytes[TSettingsBlock::kMinBalancingDuration] = 30;
  protocol::WriteU16(b.bytes, TSettingsBlock::kMaxBalancingDuration, 300);
  return b;
}

// Puts a chosen bit pattern into a Single field. Copying the bits with memcpy keeps the NaN
// patterns that no decimal text could name, and avoids reading an integer through a float pointer,
// which C++ leaves undefined.
void WriteBits(TSettingsBlock& b, std::size_t offset, std::uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  protocol::WriteSingle(b.bytes, offset, value);
}

// Joins rule name and message, so one vector comparison checks both, along with the number and
// order of the broken rules.
std::vector<std::string> Texts(const std::vector<model::BrokenSettingsRule>& broken) {
  std::vector<std::string> texts;
  for (const auto& rule : broken) texts.push_back(std::string(rule.rule) + ": " + rule.text);
  return texts;
}

TEST(SettingsRules, TheStartSettingsAndAZeroBlockKeepEveryRule) {
  EXPECT_TRUE(model::BrokenSettingsRules(StartSettings(), '.').empty());
  // All zero except the factors: no voltage is negative, nothing is out of order.
  TSettingsBlock zero;
  zero.SetFudgeFactor1(1.0f);
  zero.SetFudgeFactor2(1.0f);
  zero.SetFudgeFactor3(1.0f);
  zero.SetFudgeFactor4(1.0f);
  // Safe, warning and fault are all 0 here and still pass, so equal voltages count as in order.
  EXPECT_TRUE(model::BrokenSettingsRules(zero, '.').empty());
}

TEST(SettingsRules, AHeldValueThatIsNoFiniteNumberIsNamedAndTakesNoPartInTheOrder) {
  TSettingsBlock b = StartSettings();
  WriteBits(b, TSettingsBlock::kFaultCellVoltage, 0x7FC00000);      // a quiet NaN
  WriteBits(b, TSettingsBlock::kSafeCellVoltage, 0x7F800001);       // a signalling NaN
  WriteBits(b, TSettingsBlock::kFudgeFactor3, 0x7F800000);          // +infinity
  WriteBits(b, TSettingsBlock::kBalanceVoltageDifference, 0xFF800000);  // -infinity
  // The messages follow the checker's own order, not the order of the writes: the balancing
  // difference comes before factor 3. Minus infinity is reported only as not finite, never as a
  // negative voltage too.
  EXPECT_EQ(Texts(model::BrokenSettingsRules(b, '.')),
            (std::vector<std::string>{
                "finite_number: Fault Cell Voltage, V is NAN, not a finite number",
                "finite_number: Safe Cell Voltage, V is NAN, not a finite number",
                "finite_number: Voltage Difference for cell balancing, V is -INF, not a finite number",
                "finite_number: Fudge Factor For Cell #3 is INF, not a finite number",
            }));
}

TEST(SettingsRules, ValuesAreShownWithTheLocalesSeparator) {
  TSettingsBlock b = StartSettings();
  protocol::WriteSingle(b.bytes, TSettingsBlock::kSafeCellVoltage, 3.55f);
  // Four decimals would show this value as zero, so the message uses exponent form. Safe at 3.55 V
  // now lies above warning, yet only the negative voltage is reported: the order is not judged as
  // well.
  protocol::WriteSingle(b.bytes, TSettingsBlock::kWarningCellVoltage, -0.00001f);
  EXPECT_EQ(Texts(model::BrokenSettingsRules(b, ',')),
            (std::vector<std::string>{
                "negative_voltage: Warning Cell Voltage, V is -1e-05, and a voltage is never negative",
            }));
  // With warning back at 3.5 V, the safe value of 3.55 V left from above is what breaks the order.
  protocol::WriteSingle(b.bytes, TSettingsBlock::kWarningCellVoltage, 3.5f);
  EXPECT_EQ(Texts(model::BrokenSettingsRules(b, ',')),
            (std::vector<std::string>{
                "cell_voltage_order: the cell voltages must rise from safe to warning to fault, but they are "
                "Safe Cell Voltage, V 3,5500, Warning Cell Voltage, V 3,5000, Fault Cell Voltage, V 3,6000",
            }));
}

}  // namespace
