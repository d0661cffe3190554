#include "model/exchange.h"

#include <string>

#include "protocol/commands.h"

namespace model {

using platform::LongPause;
using platform::PumpForm;
using platform::ShortPause;

namespace {

// Sends one command of a write. When the send failed and the link has the
// adapter open again, the command never left: it goes now, before its wait.
void SendWriteCommand(USB& usb) {
  if (!usb.Transact() && usb.USBError == USB::kReconnected) usb.Transact();
}

}  // namespace

bool Poll(USB& usb, const ExchangeHooks& hooks, const std::function<void()>& fetched) {
  protocol::FetchBlock(usb.OutBuffer);
  const bool ok = usb.Transact();
  if (ok) fetched();
  hooks.showStatus();

  // A failed fetch still sends the request: that is also how the link finds,
  // opens and recovers the adapter.
  protocol::RequestStatus(usb.OutBuffer);
  usb.Transact();  // its reply is the controller's acknowledgement only
  hooks.showStatus();
  return ok;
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

SettingsImage SendSettings(USB& usb, const std::function<SettingsImage()>& takeImage, const ExchangeHooks& hooks) {
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);
  protocol::FetchBlock(usb.OutBuffer);
  usb.Transact();
  hooks.showStatus();
  hooks.pause(ShortPause, PumpForm::OnceBeforeWait);

  // What is sent is fixed here: edits and calculations made while the bytes
  // go out do not reach this write.
  const SettingsImage image = takeImage();
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    protocol::WriteSettingsByte(usb.OutBuffer, static_cast<std::uint8_t>(offset), image[offset]);
    SendWriteCommand(usb);
    hooks.progress(offset + 1);
    hooks.pause(ShortPause, PumpForm::EveryTurn);
    hooks.showStatus();
  }
  // Without the end the controller keeps its old settings.
  protocol::EndSettingsWrite(usb.OutBuffer);
  SendWriteCommand(usb);
  hooks.progress(kWriteCommandCount);
  hooks.pause(ShortPause, PumpForm::EveryTurn);
  hooks.showStatus();
  return image;
}

}  // namespace model
