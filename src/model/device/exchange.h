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
#include <optional>
#include <string>

#include "link/usb.h"
#include "platform/pause.h"
#include "protocol/reply.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace model {

// A poll every 800 ms: the window's timer and uvra-cli's default interval.
inline constexpr std::chrono::milliseconds kPollInterval{800};

struct ExchangeHooks {
  // Shows the link's message about the last transaction (the window's status bar).
  std::function<void()> showStatus = [] {};
  // A timed wait between two commands: the window handles its messages in
  // it, a command-line program just sleeps.
  std::function<void(std::chrono::milliseconds span, platform::PumpForm form)> pause =
      [](std::chrono::milliseconds, platform::PumpForm) {};
  // After each command of a write's sending phase: how many have gone, 1 to kWriteCommandCount.
  std::function<void(std::size_t sent)> progress = [](std::size_t) {};
  // Asked before each command of a write's sending phase: true stops the
  // write there, before its end command, so that nothing is committed.
  std::function<bool()> stopWrite = [] { return false; };
};

using SettingsImage = std::array<std::uint8_t, protocol::TSettingsBlock::kSize>;

// The sending phase of a write: the 47 byte commands and the end command.
inline constexpr std::size_t kWriteCommandCount = protocol::TSettingsBlock::kSize + 1;

// What a poll's fetch came to.
enum class PollFetch {
  Failed,     // the fetch did not go through
  Unasked,    // it went through after a command other than a status request
              // (a settings read whose own fetch was lost, a write): its reply
              // may be a settings block or an acknowledgement, dropped unseen
  NotStatus,  // it answered a status request with a reply that is no status
              // block (a settings block left queued by a controller that
              // dropped the request): dropped unseen, a gap in the readings
  Status,     // it brought the status block; `fetched` ran
};

// One poll: fetches the block that the previous poll asked for, then asks for
// the next one. `fetched` runs right after a successful fetch, while InBuffer
// holds its reply, and only when the last command that reached the controller
// was a status request and the reply can be its answer (protocol/status_reply.h).
// What is sent does not depend on what came back.
PollFetch Poll(USB& usb, const ExchangeHooks& hooks, const std::function<void()>& fetched);

// Copies the link's last reply into `reply` and unpacks it over `status`.
void TakeStatusReply(const USB& usb, protocol::TReply& reply, protocol::TStatusBlock& status);

struct SettingsReadOutcome {
  bool fetched = false;     // the final fetch went through (its reply is in `reply`)
  std::size_t length = 0;   // the reply's length byte, when fetched
  // Why the read gave no settings block, in the technician's words: the
  // link's message about the failed request or final fetch, or
  // "the controller sent N of 47 bytes". Empty when the whole block came.
  std::string failure;

  bool Succeeded() const { return failure.empty(); }
  // "Settings not read: " followed by the reason; for the error box.
  std::string FailureMessage() const;
};

// The settings read: a fetch that clears whatever the controller had pending,
// the settings request, a second for the controller to get the block ready
// (only when the request went through), and the fetch of the block. The final
// fetch's reply is copied into `reply`; only a whole block (a length of 47 or
// more, after a request that went through) is unpacked over `block`, which
// otherwise keeps what it held.
SettingsReadOutcome ReadSettings(USB& usb, protocol::TReply& reply, protocol::TSettingsBlock& block,
                                 const ExchangeHooks& hooks);

// How the sending phase of a settings write went.
struct SettingsSendOutcome {
  SettingsImage image{};  // the bytes meant to be stored
  // Set when the write stopped before its end command, so that the controller
  // kept its previous settings: the text for the error box. The read-back is
  // then skipped, as there is nothing new to check.
  std::optional<std::string> notWritten;
  bool stopped = false;  // it was hooks.stopWrite that ended it
};

// The sending phase of a settings write: an opening fetch and two waits, then
// `takeImage` gives the 47 bytes to send. It runs after the waits, so that it
// sees what was edited during them; it may throw, and then nothing is sent.
// Then one byte command per offset and the end command, each followed by a
// wait. The controller commits the bytes only on the end command, so the
// write is all or nothing: a command whose transaction failed (its send, or
// no reply within the receive bound) is sent once more at once, as setting a
// byte again only sets it again; a byte command that fails twice ends the
// write with no further command and no end command, and the controller keeps
// its previous settings ("lost at byte N of 47", N counting the bytes from 1).
// An end command that fails twice is left to the read-back to judge. The
// read-back, and checking it (model/write_check.h), is the caller's step.
SettingsSendOutcome SendSettings(USB& usb, const std::function<SettingsImage()>& takeImage,
                                 const ExchangeHooks& hooks);

}  // namespace model
