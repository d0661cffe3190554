#pragma once
// The adapter link: finds the USB adapter among the present HID devices, opens
// and closes it, and performs transactions of one output and one input report.
// Every step leaves a one-line message in USBStatusText; nothing here raises.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/hid_backend.h"

class USB {
 public:
  static constexpr std::size_t kBufferSize = 64;
  static constexpr std::uint16_t AdapterVendorID = 0x04D8;
  static constexpr std::uint16_t AdapterProductID = 0xEA8E;
  // A controller answers well within this; a read that gets nothing by then fails.
  static constexpr std::chrono::milliseconds kReceiveBound{250};
  // At most this many input reports left over from earlier commands are
  // discarded before a send; a device that streams reports without end
  // cannot hold the send up longer.
  static constexpr std::size_t kDiscardBound = 64;
  // What the search asks of the platform; whether it takes effect is not looked at.
  static constexpr std::chrono::milliseconds kRequestedTimeout{10};

  // Outcomes of the last Transact, kept in USBError.
  static constexpr std::uint8_t kExchanged = 0;
  static constexpr std::uint8_t kNotFound = 1;
  static constexpr std::uint8_t kReconnected = 2;
  static constexpr std::uint8_t kReceiveFailed = 3;

  // The backend outlives the link.
  explicit USB(platform::HidBackend& backend, std::chrono::milliseconds receiveBound = kReceiveBound);
  ~USB();
  USB(const USB&) = delete;
  USB& operator=(const USB&) = delete;

  std::array<std::uint8_t, kBufferSize> OutBuffer{};
  std::array<std::uint8_t, kBufferSize> InBuffer{};
  std::string USBStatusText;
  std::uint8_t USBError = 0;
  // The payload of the last report that reached the adapter (zero before the
  // first): the command the controller was last given, whatever came of its
  // reply. A failed send leaves it as it was.
  std::array<std::uint8_t, kBufferSize> LastSent{};

  bool Transact();
  bool OpenAdapter();
  bool CloseAdapter();
  bool SendReport();
  bool ReceiveReport();
  bool AdapterConnected() const;

  // The device path and strings of the adapter that the last successful search opened.
  struct AdapterIdentity {
    std::string path, manufacturer, product;
  };
  const AdapterIdentity& OpenedAdapter() const { return openedAdapter_; }

 private:
  void SetSystemMessage();
  void DiscardQueuedReports();

  platform::HidBackend& backend_;
  std::chrono::milliseconds receiveBound_;
  // This program's claim on the open adapter; declared before the handle so
  // that it is given up only after the handle is closed.
  std::unique_ptr<platform::AdapterClaim> claim_;
  std::unique_ptr<platform::HidDevice> AdapterHandle;
  // Set by a search that saw the adapter listed but could not take it: why,
  // as the status bar says it.
  std::optional<std::string> openFailure_;
  AdapterIdentity openedAdapter_;
};
