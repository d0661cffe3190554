#pragma once
// One run's hold on the adapter: the link, the waits as plain sleeps, and the
// controller sequences as a command-line program needs them (a fresh status
// block, a whole settings block, a verified write).

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "link/usb.h"
#include "model/device/exchange.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "protocol/settings_block.h"
#include "protocol/status_block.h"

namespace cli {

class Session {
 public:
  Session(platform::HidBackend& backend, platform::Clock& clock);

  // Finds and opens the adapter. Nothing on success; otherwise the message and the exit status.
  struct Refusal {
    std::string message;
    int exitStatus;
  };
  std::optional<Refusal> Connect();

  // Asks the controller for a status block, so that the next Poll fetches a fresh one.
  void RequestStatus();
  // Fetches the block asked for by the previous request and asks for the next.
  // The block, or the reason there is none: the link's message, or that the
  // controller sent fewer bytes than a status block has.
  struct StatusOutcome {
    std::optional<protocol::TStatusBlock> block;
    std::string failure;
  };
  StatusOutcome Poll();
  // RequestStatus, the wait, then Poll.
  StatusOutcome FreshStatus(std::chrono::milliseconds wait);

  // The settings read; `block` is set only when the whole block came.
  model::SettingsReadOutcome ReadSettings(protocol::TSettingsBlock& block);

  // Sends `image`, reads it back and compares. `problem` is nothing when the
  // controller holds what was sent, otherwise the message naming what
  // differs, or that the write stopped before its end (adapter lost, or
  // `stop` answered true) and the controller keeps its previous settings.
  struct WriteOutcome {
    std::optional<std::string> problem;
    bool stopped = false;  // `stop` ended it before the end command
  };
  WriteOutcome WriteSettings(const model::SettingsImage& image, const std::function<void(std::size_t sent)>& progress,
                             const std::function<bool()>& stop = [] { return false; });

  // Waits `span` with the sequences' own wait.
  void Wait(std::chrono::milliseconds span);
  // The same in short steps, so that Ctrl-C (`interrupted` answering true)
  // ends a long wait at once.
  void WaitUnlessInterrupted(std::chrono::milliseconds span, const std::function<bool()>& interrupted);

  USB& Link() { return usb_; }

 private:
  platform::Clock& clock_;
  USB usb_;
  model::ExchangeHooks hooks_;
  protocol::TReply reply_{};
};

}  // namespace cli
