#include "usb.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "usb_texts.h"

USB::USB(platform::HidBackend& backend, std::chrono::milliseconds receiveBound)
    : backend_(backend), receiveBound_(receiveBound) {}

USB::~USB() = default;

namespace {

// The platform's own words for I/O on a handle that is not open.
std::string InvalidHandleMessage() {
  return platform::TrimSystemMessage(std::generic_category().message(EBADF));
}

}  // namespace

void USB::SetSystemMessage() { USBStatusText = platform::TrimSystemMessage(backend_.LastErrorText()); }

bool USB::AdapterConnected() const { return AdapterHandle && AdapterHandle->IsOpen(); }

bool USB::CloseAdapter() {
  if (!AdapterConnected()) {
    USBStatusText = usb_texts::kNothingToClose;
    return false;
  }
  const bool closed = AdapterHandle->Close();
  AdapterHandle.reset();
  claim_.reset();
  if (closed) {
    USBStatusText = usb_texts::kClosed;
  } else {
    SetSystemMessage();
  }
  return closed;
}

// A reply that came after the receive bound, or one that nobody read, waits
// on the handle; read next, it would pass for the answer to the next command
// and put every later reply one command behind. Reading with no wait takes
// only what is already there.
void USB::DiscardQueuedReports() {
  platform::Report scrap{};
  for (std::size_t discarded = 0; discarded < kDiscardBound; ++discarded) {
    if (AdapterHandle->Read(scrap, std::chrono::milliseconds::zero()).kind != platform::ReadResult::Kind::Received) {
      return;
    }
  }
}

bool USB::SendReport() {
  platform::Report report{};
  std::copy(OutBuffer.begin(), OutBuffer.end(), report.begin() + 1);
  if (!AdapterConnected()) {
    // A send on a closed link fails like a write on an invalid handle.
    USBStatusText = InvalidHandleMessage();
    return false;
  }
  DiscardQueuedReports();
  const auto written = AdapterHandle->Write(report);
  if (!written) {
    SetSystemMessage();
    return false;
  }
  USBStatusText = std::to_string(*written) + usb_texts::kBytesSent;
  LastSent = OutBuffer;
  return true;
}

bool USB::ReceiveReport() {
  platform::Report report{};
  platform::ReadResult result;
  if (AdapterConnected()) {
    result = AdapterHandle->Read(report, receiveBound_);
  }
  if (result.kind == platform::ReadResult::Kind::Received && result.count < platform::kReportSize) {
    // Part of a report is not a reply: its missing bytes would read as zeros.
    InBuffer.fill(0);
    USBStatusText = usb_texts::ShortReply(result.count);
    return false;
  }
  std::copy(report.begin() + 1, report.end(), InBuffer.begin());
  switch (result.kind) {
    case platform::ReadResult::Kind::Received:
      USBStatusText = std::to_string(result.count) + usb_texts::kBytesReceived;
      return true;
    case platform::ReadResult::Kind::TimedOut:
      USBStatusText = usb_texts::NoReplyWithin(receiveBound_);
      return false;
    case platform::ReadResult::Kind::Failed:
      break;
  }
  if (AdapterConnected()) {
    SetSystemMessage();
  } else {
    USBStatusText = InvalidHandleMessage();
  }
  return false;
}

bool USB::OpenAdapter() {
  CloseAdapter();
  USBStatusText = usb_texts::kNotFound;
  openFailure_.reset();
  const platform::HidIds adapter{AdapterVendorID, AdapterProductID};

  const auto count = backend_.ListInterfaces();
  if (!count) return false;

  for (std::size_t index = 0; index < *count; ++index) {
    const auto path = backend_.InterfacePath(index);
    if (!path) continue;

    // Claimed before it is opened: a device that another program holds is
    // not even opened, so this program never reads its replies.
    platform::ClaimResult claim = backend_.Claim(*path);
    if (claim.kind != platform::ClaimResult::Kind::Held) {
      if (!openFailure_ && backend_.ListedIds(index) == adapter) {
        openFailure_ = claim.kind == platform::ClaimResult::Kind::InUse
                           ? usb_texts::kInUse
                           : usb_texts::kCannotClaimPrefix + platform::TrimSystemMessage(claim.error);
      }
      continue;
    }

    AdapterHandle = backend_.Open(*path);
    if (!AdapterConnected()) {
      // Skipped without a close. The listing may already know this is the
      // adapter; then the reason it could not be opened is worth telling.
      AdapterHandle.reset();
      if (!openFailure_ && backend_.ListedIds(index) == adapter) {
        openFailure_ = usb_texts::kCannotOpenPrefix + platform::TrimSystemMessage(backend_.LastErrorText());
      }
      continue;
    }

    const auto ids = AdapterHandle->Ids();
    const std::string manufacturer = AdapterHandle->ManufacturerString().value_or("");
    const std::string product = AdapterHandle->ProductString().value_or("");
    if (ids == adapter) {
      USBStatusText = usb_texts::kFoundPrefix + manufacturer + usb_texts::kFoundProductPrefix + product;
      AdapterHandle->RequestTimeouts(kRequestedTimeout);
      claim_ = std::move(claim.claim);
      openFailure_.reset();
      openedAdapter_ = {*path, manufacturer, product};
      return true;
    }
    AdapterHandle->Close();
    AdapterHandle.reset();
  }
  return false;
}

bool USB::Transact() {
  if (SendReport()) {
    if (ReceiveReport()) {
      USBError = kExchanged;
      return true;
    }
    USBError = kReceiveFailed;
    return false;
  }
  USBError = kReconnected;
  if (!OpenAdapter()) {
    USBError = kNotFound;
    CloseAdapter();
    if (openFailure_) USBStatusText = *openFailure_;
  }
  return false;
}
