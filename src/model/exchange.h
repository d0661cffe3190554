#pragma once
// The controller's command sequences, free of any window: a poll, a settings
// read and the sending phase of a settings write. Every front end runs these
// same sequences; it supplies only its own waits and what it shows after a
// transaction.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/usb.h"
#include "platform/pause.h"
#include "protocol/reply.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace model {

struct ExchangeHooks {
  // Shows the link's message about the last transaction (the window's status bar).
  std::function<void()> showStatus = [] {};
  // A timed wait between two commands: the window handles its messages in
  // it, a command-line program just sleeps.
  std::function<void(std::chrono::milliseconds span, platform::PumpForm form)> pause =
      [](std::chrono::milliseconds, platform::PumpForm) {};
  // After each command of a write's sending phase: how many have gone, 1 to kWriteCommandCount.
  std::function<void(std::size_t sent)> progress = [](std::size_t) {};
};

using SettingsImage = std::array<std::uint8_t, protocol::TSettingsBlock::kSize>;

// The sending phase of a write: the 47 byte commands and the end command.
inline constexpr std::size_t kWriteCommandCount = protocol::TSettingsBlock::kSize + 1;

// One poll: fetches the block that the previous poll asked for, then asks for
// the next one. `fetched` runs right after a successful fetch, while InBuffer
// holds its reply. Returns whether the fetch went through.
bool Poll(USB& usb, const ExchangeHooks& hooks, const std::function<void()>& fetched);

// Copies the link's last reply into `reply` and unpacks it over `status`.
void TakeStatusReply(const USB& usb, protocol::TReply& reply, protocol::TStatusBlock& status);

struct SettingsReadOutcome {
  bool fetched = false;     // the final fetch went through and its reply was unpacked
  std::size_t length = 0;   // the reply's length byte, when fetched
};

// The settings read: a fetch that clears whatever the controller had pending,
// the settings request, a second for the controller to get the block ready
// (only when the request went through), and the fetch of the block. A block
// that arrives is copied into `reply` and unpacked over `block`.
SettingsReadOutcome ReadSettings(USB& usb, protocol::TReply& reply, protocol::TSettingsBlock& block,
                                 const ExchangeHooks& hooks);

// The sending phase of a settings write: an opening fetch and two waits, then
// `takeImage` gives the 47 bytes to send. It runs after the waits, so that it
// sees what was edited during them; it may throw, and then nothing is sent.
// Then one byte command per offset and the end command, each followed by a
// wait. Returns the bytes that were sent. The read-back is the caller's step.
SettingsImage SendSettings(USB& usb, const std::function<SettingsImage()>& takeImage, const ExchangeHooks& hooks);

}  // namespace model
