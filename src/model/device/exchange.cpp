#include "model/device/exchange.h"

#include <string>

#include "protocol/commands.h"
#include "protocol/status_reply.h"

namespace model {

using platform::LongPause;
using platform::PumpForm;
using platform::ShortPause;

namespace {

constexpr std::size_t kBlockSize = protocol::TSettingsBlock::kSize;

// Sends one command of a write; one whose transaction failed goes once more
// at once. Whether either went through.
bool SendWriteCommand(USB& usb) { return usb.Transact() || usb.Transact(); }

std::string NotWritten(const std::string& why) {
  return "Settings not written: " + why + ". The controller keeps its previous settings.";
}

std::string OfTheBlock(std::size_t count) { return std::to_string(count) + " of " + std::to_string(kBlockSize); }

}  // namespace

PollFetch Poll(USB& usb, const ExchangeHooks& hooks, const std::function<void()>& fetched) {
  // What the fetch brings answers the last command that reached the controller.
  const bool statusAsked = protocol::IsRequestStatus(usb.LastSent);
  protocol::FetchBlock(usb.OutBuffer);
  PollFetch result = PollFetch::Failed;
  if (usb.Transact()) {
    if (!statusAsked) {
      result = PollFetch::Unasked;
    } else if (!protocol::CanAnswerStatusRequest(usb.InBuffer)) {
      result = PollFetch::NotStatus;
    } else {
      result = PollFetch::Status;
      fetched();
    }
  }
  hooks.showStatus();

  // A failed fetch still sends the request: that is also how the link finds,
  // opens and recovers the adapter.
  protocol::RequestStatus(usb.OutBuffer);
  usb.Transact();  // its reply is the controller's acknowledgement only
  hooks.showStatus();
  return result;
}

void TakeStatusReply(const USB& usb, protocol::TReply& reply, protocol::TStatusBlock& status) {
  reply = usb.InBuffer;
  protocol::UnpackReply(reply, status.bytes);
}

SettingsReadOutcome ReadSettings(USB& usb, protocol::TReply& reply, protocol::TSettingsBlock& block,
                                 const ExchangeHooks& hooks) {
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);
  protocol::FetchBlock(usb.OutBuffer);
  usb.Transact();  // only flushes whatever the controller had pending
  hooks.showStatus();
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);

  SettingsReadOutcome outcome;
  protocol::RequestSettings(usb.OutBuffer);
  if (usb.Transact()) {
    // The controller needs a second to have the block ready.
    hooks.pause(LongPause, PumpForm::OnceBeforeWait);
  } else {
    // Whatever the fetch then brings was not asked for by this read.
    outcome.failure = usb.USBStatusText;
  }
  hooks.showStatus();

  protocol::FetchBlock(usb.OutBuffer);
  if (usb.Transact()) {
    reply = usb.InBuffer;
    outcome.fetched = true;
    outcome.length = reply[protocol::kReplyLengthByte];
    if (outcome.failure.empty() && outcome.length < protocol::TSettingsBlock::kSize) {
      outcome.failure = "the controller sent " + std::to_string(outcome.length) + " of " +
                        std::to_string(protocol::TSettingsBlock::kSize) + " bytes";
    }
    // Only a whole block replaces the one held: part of one, or an
    // acknowledgement, would pass stale bytes off as the controller's.
    if (outcome.failure.empty()) protocol::UnpackReply(reply, block.bytes);
  } else if (outcome.failure.empty()) {
    outcome.failure = usb.USBStatusText;
  }
  hooks.showStatus();
  return outcome;
}

std::string SettingsReadOutcome::FailureMessage() const { return "Settings not read: " + failure; }

SettingsSendOutcome SendSettings(USB& usb, const std::function<SettingsImage()>& takeImage,
                                 const ExchangeHooks& hooks) {
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);
  protocol::FetchBlock(usb.OutBuffer);
  usb.Transact();
  hooks.showStatus();
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);

  // What is sent is fixed here: edits and calculations made while the bytes
  // go out do not reach this write.
  SettingsSendOutcome outcome;
  outcome.image = takeImage();
  const SettingsImage& image = outcome.image;
  // Asked before each command, the end included.
  const auto stopAsked = [&](std::size_t sent) {
    if (!hooks.stopWrite()) return false;
    outcome.notWritten = NotWritten("stopped with " + OfTheBlock(sent) + " bytes sent");
    outcome.stopped = true;
    return true;
  };
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    if (stopAsked(offset)) return outcome;
    protocol::WriteSettingsByte(usb.OutBuffer, static_cast<std::uint8_t>(offset), image[offset]);
    if (!SendWriteCommand(usb)) {
      // Going on would have the end command commit a block that is part old,
      // part new.
      hooks.showStatus();
      outcome.notWritten =
          NotWritten("the adapter was lost at byte " + OfTheBlock(offset + 1) + " (" + usb.USBStatusText + ")");
      return outcome;
    }
    hooks.progress(offset + 1);
    hooks.pause(ShortPause, PumpForm::EveryTurn);
    hooks.showStatus();
  }
  if (stopAsked(image.size())) return outcome;
  // Without the end the controller keeps its old settings. An end that fails
  // twice may still have reached it: the read-back tells.
  protocol::EndSettingsWrite(usb.OutBuffer);
  SendWriteCommand(usb);
  hooks.progress(kWriteCommandCount);
  hooks.pause(ShortPause, PumpForm::EveryTurn);
  hooks.showStatus();
  return outcome;
}

}  // namespace model
