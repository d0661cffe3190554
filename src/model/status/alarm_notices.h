#pragma once
// The desktop notification of a warning or a fault: when one is due, and
// what it says.
//
// A period of a flag (the controller's warning or fault) begins with the
// first block that has it set. It is notified once: polls without a reply
// do not end it, and neither does a flag that clears and comes back within
// kPeriodEndsAfter polls (a cell hovering at its threshold flaps the flag
// every few polls). A fault that begins with a warning, or during one, is
// told as the fault; a warning that begins during a fault is not told.
//
// The text names the cause when the controller's thresholds are known from
// a settings read: the highest cell and its voltage, or the battery's
// temperature, against the threshold it reached ("Cell #3 at 3.62 V, warning
// at 3.50 V"). Without them, or with readings below them, it names both:
// "Highest cell #3 at 3.62 V; battery temperature 28 °C".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace model {

// What the controller compares its readings with, from its settings block.
struct AlarmThresholds {
  float warningCellVoltage = 0;
  float faultCellVoltage = 0;
  int warningTemperature = 0;
  int faultTemperature = 0;
};
AlarmThresholds AlarmThresholdsOf(const protocol::TSettingsBlock& block);

enum class AlarmKind { Warning, Fault };

struct AlarmNotice {
  AlarmKind kind = AlarmKind::Warning;
  std::string title;  // "BMS WARNING" or "BMS FAULT"
  std::string text;   // "Cell #3 at 3.62 V, warning at 3.50 V"
};

// The notice of `kind` for `block`, voltages in the status table's format.
AlarmNotice DescribeAlarm(AlarmKind kind, const protocol::TStatusBlock& block,
                          const std::optional<AlarmThresholds>& thresholds, char separator);

class AlarmNotifier {
 public:
  // Blocks in a row without a flag after which its period has ended: a minute of polls.
  static constexpr std::size_t kPeriodEndsAfter = 75;

  // After every poll: the block it brought, or null for none. The notice due
  // now, if one is.
  std::optional<AlarmNotice> Polled(const protocol::TStatusBlock* block, char separator);
  // The controller's settings as a read brought them whole.
  void SettingsRead(const protocol::TSettingsBlock& block) { thresholds_ = AlarmThresholdsOf(block); }

 private:
  struct Period {
    bool open = false;
    std::size_t blocksWithout = 0;  // in a row, while open
  };
  // True when the flag's period begins with this block.
  static bool Begins(Period& period, bool flagged);

  std::array<Period, 2> periods_{};  // warning, fault
  std::optional<AlarmThresholds> thresholds_;
};

}  // namespace model
