#include "cli/device/session.h"

#include <algorithm>

#include "cli/exit_status.h"
#include "link/usb_texts.h"
#include "model/device/write_check.h"
#include "platform/pause.h"
#include "protocol/commands.h"
#include "protocol/reply.h"

namespace cli {
namespace {

// A program without a window has no messages to handle: its waits only sleep.
class SleepingPump final : public platform::MessagePump {
 public:
  void ProcessPendingMessages() override {}
  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override {
    clock.SleepUntil(deadline);
  }
};

SleepingPump sleepingPump;

}  // namespace

Session::Session(platform::HidBackend& backend, platform::Clock& clock) : clock_(clock), usb_(backend) {
  hooks_.pause = [this](std::chrono::milliseconds span, platform::PumpForm form) {
    platform::PauseFor(clock_, sleepingPump, span, form);
  };
}

void Session::Wait(std::chrono::milliseconds span) { hooks_.pause(span, platform::PumpForm::EveryTurn); }

void Session::WaitUnlessInterrupted(std::chrono::milliseconds span, const std::function<bool()>& interrupted) {
  constexpr std::chrono::milliseconds kStep{100};
  auto remaining = span;
  do {
    const auto step = std::min(remaining, kStep);
    Wait(step);
    remaining -= step;
  } while (remaining.count() > 0 && !interrupted());
}

std::optional<Session::Refusal> Session::Connect() {
  // On a closed link the send fails before anything leaves, and the link searches.
  protocol::FetchBlock(usb_.OutBuffer);
  if (!usb_.Transact() && usb_.USBError == USB::kReconnected) return std::nullopt;
  if (usb_.USBStatusText == usb_texts::kNothingToClose) {
    return Refusal{usb_texts::kNotFound, kNoAdapter};
  }
  // Found, but in use by another program or not to be opened: the link says which.
  return Refusal{usb_.USBStatusText, kControllerFailure};
}

void Session::RequestStatus() {
  protocol::RequestStatus(usb_.OutBuffer);
  usb_.Transact();  // its reply is the controller's acknowledgement only
}

Session::StatusOutcome Session::Poll() {
  StatusOutcome outcome;
  bool fetchShown = false;
  model::ExchangeHooks hooks = hooks_;
  // The poll shows the link's message after its fetch and again after its
  // request; the first is the fetch's.
  hooks.showStatus = [&] {
    if (!fetchShown && !outcome.block && outcome.failure.empty()) {
      // A fetch that went through but was not shown answered something else.
      outcome.failure = usb_.USBError == USB::kExchanged ? "no status request reached the controller before this fetch"
                                                         : usb_.USBStatusText;
    }
    fetchShown = true;
  };
  const model::PollFetch fetch = model::Poll(usb_, hooks, [&] {
    model::TakeStatusReply(usb_, reply_, outcome.block.emplace());
    const std::size_t length = reply_[protocol::kReplyLengthByte];
    if (length < protocol::TStatusBlock::kSize) {
      // Part of a block, or an acknowledgement, is not the controller's status.
      outcome.block.reset();
      outcome.failure = "the controller sent " + std::to_string(length) + " of " +
                        std::to_string(protocol::TStatusBlock::kSize) + " bytes";
    }
    fetchShown = true;
  });
  if (fetch == model::PollFetch::NotStatus) {
    // A settings block left queued: none of it may pass for status.
    outcome.failure = "the controller sent " + std::to_string(protocol::TSettingsBlock::kSize) +
                      " bytes, a settings block, instead of its status";
  }
  return outcome;
}

Session::StatusOutcome Session::FreshStatus(std::chrono::milliseconds wait) {
  RequestStatus();
  Wait(wait);
  return Poll();
}

model::SettingsReadOutcome Session::ReadSettings(protocol::TSettingsBlock& block) {
  return model::ReadSettings(usb_, reply_, block, hooks_);
}

Session::WriteOutcome Session::WriteSettings(const model::SettingsImage& image,
                                            const std::function<void(std::size_t sent)>& progress,
                                            const std::function<bool()>& stop) {
  model::ExchangeHooks hooks = hooks_;
  hooks.progress = progress;
  hooks.stopWrite = stop;
  const model::SettingsSendOutcome sent = model::SendSettings(usb_, [&] { return image; }, hooks);
  if (sent.notWritten) return {sent.notWritten, sent.stopped};
  protocol::TSettingsBlock readBack;
  const model::SettingsReadOutcome outcome = ReadSettings(readBack);
  return {model::CheckSettingsWrite(sent.image, outcome, readBack, '.'), false};
}

}  // namespace cli
