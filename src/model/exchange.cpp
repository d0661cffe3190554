#include "model/exchange.h"

#include "protocol/commands.h"

namespace model {

using platform::LongPause;
using platform::PumpForm;
using platform::ShortPause;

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

  protocol::RequestSettings(usb.OutBuffer);
  if (usb.Transact()) {
    // The controller needs a second to have the block ready.
    hooks.pause(LongPause, PumpForm::OnceBeforeWait);
  }
  hooks.showStatus();

  SettingsReadOutcome outcome;
  protocol::FetchBlock(usb.OutBuffer);
  if (usb.Transact()) {
    reply = usb.InBuffer;
    protocol::UnpackReply(reply, block.bytes);
    outcome.fetched = true;
    outcome.length = reply[protocol::kReplyLengthByte];
  }
  hooks.showStatus();
  return outcome;
}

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
    usb.Transact();
    hooks.progress(offset + 1);
    hooks.pause(ShortPause, PumpForm::EveryTurn);
    hooks.showStatus();
  }
  protocol::EndSettingsWrite(usb.OutBuffer);
  usb.Transact();
  hooks.progress(kWriteCommandCount);
  hooks.pause(ShortPause, PumpForm::EveryTurn);
  hooks.showStatus();
  return image;
}

}  // namespace model
