#pragma once
// What the settings read and write tests share: a window whose adapter can
// hand out a settings reply of the test's making or stay silent for chosen
// commands, a rig on the real clock and Qt's pump, and names for the
// commands in the bus trace.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "protocol/settings_block.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"
#include "ui/shell/qt_message_pump.h"
#include "ui/tables/grid_cells.h"
#include "ui/window/main_form.h"

namespace uitest {

// Sets the default locale and tells the window, as the system does on a change.
class ScopedLocale {
 public:
  ScopedLocale(ui::TMainForm& form, const QLocale& locale) : form_(form) { Set(locale); }
  ~ScopedLocale() { Set(original_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  void Set(const QLocale& locale) {
    QLocale::setDefault(locale);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&form_, &change);
  }
  ui::TMainForm& form_;
  QLocale original_ = QLocale();
};

// The link's messages as the status bar shows them.
inline const QString kReceived = QStringLiteral("65 bytes received");
inline const QString kNoAdapter = QStringLiteral("No connection to N-ORBE QL5 USB Adapter to close");
inline const QString kNoReply = QStringLiteral("No reply from N-ORBE QL5 USB Adapter within 250 ms");

using Head = std::array<std::uint8_t, 6>;

// Bytes 0 to 5 of a command as it reached the adapter.
inline Head HeadOf(const sim::TraceEntry& entry) {
  Head head{};
  std::copy_n(entry.Payload().begin(), head.size(), head.begin());
  return head;
}

// Whether bytes 6 to 63 are all zero: no command sets them.
inline bool TailIsClear(const sim::TraceEntry& entry) {
  const auto payload = entry.Payload();
  return std::all_of(payload.begin() + 6, payload.end(), [](std::uint8_t b) { return b == 0; });
}

inline bool IsFetch(std::span<const std::uint8_t, 64> c) { return c[0] == 0x03; }
inline bool IsRequestSettings(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[1] == 0x04 && c[2] == 0xAA && c[3] == 0xFF && c[4] == 0xFF && c[5] == 0x55;
}
inline bool IsEndSettingsWrite(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[1] == 0x04 && c[2] == 0x55 && c[3] == 0xFF && c[4] == 0xFF && c[5] == 0x55;
}
inline bool IsWriteSettingsByte(std::span<const std::uint8_t, 64> c) {
  return c[0] == 0x01 && c[1] == 0x04 && c[2] == 0x55 && c[5] == 0x55 && c[3] < protocol::TSettingsBlock::kSize;
}

inline int CountOf(const std::vector<sim::TraceEntry>& trace, bool (*kind)(std::span<const std::uint8_t, 64>)) {
  return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const auto& e) { return kind(e.Payload()); }));
}

// The bytes that the WriteSettingsByte commands in `trace` carried, by offset;
// nullopt for an offset that no command carried.
inline std::array<std::optional<std::uint8_t>, protocol::TSettingsBlock::kSize> BytesWritten(
    const std::vector<sim::TraceEntry>& trace) {
  std::array<std::optional<std::uint8_t>, protocol::TSettingsBlock::kSize> bytes{};
  for (const auto& entry : trace) {
    const auto c = entry.Payload();
    if (IsWriteSettingsByte(c)) bytes[c[3]] = c[4];
  }
  return bytes;
}

// A fetch reply framing `payload` with the length byte `length`.
inline sim::Payload SettingsReply(std::uint8_t length, std::initializer_list<std::uint8_t> payload) {
  sim::Payload reply{};
  reply[0] = 0x03;
  reply[1] = length;
  std::copy(payload.begin(), payload.end(), reply.begin() + 2);
  return reply;
}
inline sim::Payload SettingsReply(std::uint8_t length, std::span<const std::uint8_t> payload) {
  sim::Payload reply{};
  reply[0] = 0x03;
  reply[1] = length;
  std::copy(payload.begin(), payload.end(), reply.begin() + 2);
  return reply;
}

inline std::vector<std::string> SettingsColumn(const ui::TMainForm& form, int firstRow, int lastRow) {
  std::vector<std::string> texts;
  for (int row = firstRow; row <= lastRow; ++row) texts.push_back(ui::CellString(*form.SettingsStringGrid, 1, row));
  return texts;
}

inline void SetSettingsColumn(ui::TMainForm& form, int firstRow, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ui::SetCellString(*form.SettingsStringGrid, 1, firstRow + static_cast<int>(i), texts[i]);
  }
}

// The window on the simulated bus and manual clock, with the controller model
// behind a responder that the test can steer.
struct ExchangeRig : FormRig {
  // A write before any read asks whether to send the defaults; these tests say yes.
  ExchangeRig() { answerYes = true; }

  // Replaces the controller's answer to the fetch that follows a settings request.
  std::optional<sim::Payload> settingsReply;
  // Commands that get no answer: the controller neither sees nor answers them.
  std::function<bool(std::span<const std::uint8_t, 64>)> silentFor;

  // Plugs in the adapter with the steerable controller behind it.
  void AddSteeredAdapter() {
    AddAdapter([this](std::span<const std::uint8_t, 64> command) -> std::optional<sim::Payload> {
      if (silentFor && silentFor(command)) return std::nullopt;
      const bool settingsFetch = IsFetch(command) && settingsRequested_;
      if (IsFetch(command)) settingsRequested_ = false;
      if (IsRequestSettings(command)) settingsRequested_ = true;
      auto reply = controller.HandleCommand(command);
      if (settingsFetch && settingsReply && reply) return settingsReply;
      return reply;
    });
  }

  // The link's first transaction only finds and opens the adapter; it sends nothing.
  void Connect() {
    usb.Transact();
    bus.ClearTrace();
  }

 private:
  bool settingsRequested_ = false;
};

// The window as the program runs it: the steady clock and Qt's own pump.
// Tries to start a second settings exchange at every pump of the outer one,
// by a click as the window delivers it and by calling the handlers directly,
// and checks that the guard is in place each time. Counts the outer pumps.
inline void TryNestedExchangesAtEveryPump(ExchangeRig& rig, int& pumps) {
  auto inPump = std::make_shared<bool>(false);  // a nested handler pumps too: act only in the outer wait
  rig.pump.onPump = [&rig, &pumps, inPump] {
    if (*inPump) return;
    *inPump = true;
    ++pumps;
    EXPECT_TRUE(rig.form.SettingsExchangeRunning());
    EXPECT_FALSE(rig.form.ReadSettingsButton->isEnabled());
    EXPECT_FALSE(rig.form.WriteSettingsButton->isEnabled());
    EXPECT_FALSE(rig.form.Button1->isEnabled());
    rig.form.ReadSettingsButton->click();
    rig.form.WriteSettingsButton->click();
    rig.form.RunHandler([&rig] { rig.form.ReadSettingsButtonClick(); });
    rig.form.RunHandler([&rig] { rig.form.WriteSettingsButtonClick(); });
    EXPECT_FALSE(rig.form.USBTimerEnabled()) << "a nested exchange switched polling back on";
    *inPump = false;
  };
}

struct RealTimeRig {
  platform::SteadyClock clock;
  sim::SimulatedBus bus{clock, sim::TraceMode::On};
  sim::ControllerModel controller;
  USB usb{bus};
  ui::QtMessagePump pump;
  std::vector<std::string> reportedErrors;
  ui::TMainForm form{{.usb = usb,
                      .clock = clock,
                      .pump = pump,
                      .reportError = [this](std::string_view message) { reportedErrors.emplace_back(message); },
                      .askQuestion = [](std::string_view) { return true; }}};

  RealTimeRig() {
    bus.AddDevice({.path = sim::kAdapterPath,
                   .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                   .manufacturer = sim::kAdapterManufacturer,
                   .product = sim::kAdapterProduct,
                   .responder = sim::MakeResponder(controller)});
    usb.Transact();  // opens the adapter
    bus.ClearTrace();
  }
};

}  // namespace uitest
