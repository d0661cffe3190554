/*
 * Finds HID interfaces through hidapi, opens them and exchanges reports with them. ListInterfaces
 * copies hidapi's list into entries addressed by index; a path taken from an entry can be claimed
 * and then opened as a device object. Backend and devices write their failures into one string
 * owned by the backend, so LastErrorText shows the latest failure of either. Each device keeps a
 * reference to that string, and the backend's destructor shuts hidapi down, so devices must be
 * destroyed before their backend.
 */
#include "hidapi_backend.h"

#include <hidapi.h>  // found through the pkg-config include folder, on every system

#include <array>
#include <cerrno>
#include <climits>
#include <string_view>
#include <system_error>
#include <vector>

#include "wide_text.h"

namespace platform {
namespace {

constexpr std::size_t kStringBufferLength = 256;  // wide characters, terminator included

// The library's message for `device`, or for the last call without a device.
std::string HidapiError(hid_device* device) {
  const wchar_t* text = hid_error(device);
  return text ? SystemMessageOfHidapiError(WideToUtf8(text)) : std::string{};
}

class HidapiBackend;

class HidapiDevice final : public HidDevice {
 public:
  HidapiDevice(hid_device* device, std::string& lastError) : device_(device), lastError_(lastError) {}
  ~HidapiDevice() override {
    if (device_) hid_close(device_);
  }
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  bool IsOpen() const override { return device_ != nullptr; }

  std::optional<HidIds> Ids() override {
    if (!Usable()) return std::nullopt;
    const hid_device_info* info = hid_get_device_info(device_);  // owned by the device
    if (!info) {
      lastError_ = HidapiError(device_);
      return std::nullopt;
    }
    return HidIds{info->vendor_id, info->product_id};
  }

  std::optional<std::string> ManufacturerString() override { return QueryString(hid_get_manufacturer_string); }
  std::optional<std::string> ProductString() override { return QueryString(hid_get_product_string); }

  // hidapi bounds each read by its own time-out instead, on Linux and Windows.
  void RequestTimeouts(std::chrono::milliseconds) override {}

  std::optional<std::size_t> Write(std::span<const std::uint8_t, kReportSize> report) override {
    if (!Usable()) return std::nullopt;
    const int written = hid_write(device_, report.data(), report.size());
    if (written < 0) {
      lastError_ = HidapiError(device_);
      return std::nullopt;
    }
    return static_cast<std::size_t>(written);
  }

  ReadResult Read(std::span<std::uint8_t, kReportSize> report, std::chrono::milliseconds timeout) override {
    if (!Usable()) return {ReadResult::Kind::Failed, 0};
    // An unnumbered report arrives as its data bytes alone; byte 0 stays the report ID 0.
    const auto millis = static_cast<int>(std::min<long long>(timeout.count(), INT_MAX));
    // Reading starts at index 1 and leaves byte 0 as the caller set it, so the caller's buffer
    // must already hold 0 there.
    const int count = hid_read_timeout(device_, report.data() + 1, report.size() - 1, millis);
    if (count < 0) {
      lastError_ = HidapiError(device_);
      return {ReadResult::Kind::Failed, 0};
    }
    if (count == 0) return {ReadResult::Kind::TimedOut, 0};
    // Counts the report ID byte as well: 64 data bytes give 65, the full kReportSize.
    return {ReadResult::Kind::Received, static_cast<std::size_t>(count) + 1};
  }

  bool Close() override {
    if (!Usable()) return false;
    hid_close(device_);
    // With the pointer null the destructor does not close the handle a second time, and later
    // calls stop at Usable().
    device_ = nullptr;
    return true;
  }

 private:
  bool Usable() {
    if (device_) return true;
    // No hidapi call is made on a closed device, so the library has no message for it; the
    // system's text for a bad descriptor stands in.
    lastError_ = std::generic_category().message(EBADF);
    return false;
  }

  std::optional<std::string> QueryString(int (*query)(hid_device*, wchar_t*, size_t)) {
    if (!Usable()) return std::nullopt;
    std::array<wchar_t, kStringBufferLength> buffer{};
    if (query(device_, buffer.data(), buffer.size()) != 0) {
      lastError_ = HidapiError(device_);
      return std::nullopt;
    }
    // Guarantees an end for WideToUtf8 even if the string filled the whole buffer.
    buffer.back() = L'\0';
    return WideToUtf8(buffer.data());
  }

  hid_device* device_;
  std::string& lastError_;
};

struct ListedInterface {
  std::string path;
  HidIds ids;
};

class HidapiBackend final : public HidBackend {
 public:
  HidapiBackend(HidIds onlyIds, std::filesystem::path lockDirectory)
      : onlyIds_(onlyIds), claims_(std::move(lockDirectory)) {
    // A constructor cannot return the failure, so its text is kept and every ListInterfaces call
    // then fails with it.
    if (hid_init() != 0) initError_ = HidapiError(nullptr);
  }
  ~HidapiBackend() override { hid_exit(); }
  HidapiBackend(const HidapiBackend&) = delete;
  HidapiBackend& operator=(const HidapiBackend&) = delete;

  std::optional<std::size_t> ListInterfaces() override {
    // Cleared before anything can fail, so indices from an earlier listing stop working even when
    // no new one is made.
    listing_.clear();
    if (initError_) {
      lastError_ = *initError_;
      return std::nullopt;
    }
    // hidapi treats an ID of 0 as matching any vendor or product.
    hid_device_info* devices = hid_enumerate(onlyIds_.vendorId, onlyIds_.productId);
    for (const hid_device_info* d = devices; d; d = d->next) {
      // An entry without a path is kept with an empty one, so it still counts and has IDs, while
      // InterfacePath reports it as not found.
      listing_.push_back({d->path ? d->path : "", {d->vendor_id, d->product_id}});
    }
    // The paths and IDs were copied above, so nothing in listing_ points into the freed list.
    hid_free_enumeration(devices);
    return listing_.size();
  }

  std::optional<std::string> InterfacePath(std::size_t index) override {
    if (index >= listing_.size() || listing_[index].path.empty()) {
      lastError_ = std::generic_category().message(ENOENT);
      return std::nullopt;
    }
    return listing_[index].path;
  }

  std::optional<HidIds> ListedIds(std::size_t index) override {
    if (index >= listing_.size()) return std::nullopt;
    return listing_[index].ids;
  }

  std::unique_ptr<HidDevice> Open(const std::string& path) override {
    // A successful call need not reset errno; without this, OpenFailureText could report a code
    // left by some earlier operation.
    errno = 0;
    hid_device* device = hid_open_path(path.c_str());
    if (!device) {
      lastError_ = OpenFailureText();
      return nullptr;
    }
    return std::make_unique<HidapiDevice>(device, lastError_);
  }

  ClaimResult Claim(const std::string& path) override { return claims_.Claim(path); }

  std::string LastErrorText() const override { return lastError_; }

 private:
  // Must run directly after the failed open, before another call can change errno.
  static std::string OpenFailureText() {
#ifndef _WIN32
    // hidraw: hidapi's own text for a failed open is generic; errno says why
    // (e.g. permission denied). On Windows hidapi keeps the system's message.
    if (errno != 0) return std::generic_category().message(errno);
#endif
    return HidapiError(nullptr);
  }

  HidIds onlyIds_;
  LockFileClaims claims_;
  std::optional<std::string> initError_;
  std::vector<ListedInterface> listing_;
  std::string lastError_;
};

}  // namespace

// For "ReadFile: (0x00000005) Access is denied." the marker is found at 8 and the code part is 5 +
// 8 + 2 = 15 characters long, so the result starts at 23: "Access is denied."
std::string SystemMessageOfHidapiError(std::string text) {
  // "<operation>: (0x<8 hex digits>) <message>"
  constexpr std::string_view kCodeOpen = ": (0x";
  constexpr std::size_t kCodeLength = kCodeOpen.size() + 8 + 2;  // digits, then ") "
  const auto at = text.find(kCodeOpen);
  // The length check also keeps the substr and compare calls below within the text.
  if (at == std::string::npos || text.size() < at + kCodeLength) return text;
  const auto digits = std::string_view(text).substr(at + kCodeOpen.size(), 8);
  const bool hex = digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  if (!hex || text.compare(at + kCodeOpen.size() + 8, 2, ") ") != 0) return text;
  return text.substr(at + kCodeLength);
}

std::unique_ptr<HidBackend> MakeHidapiBackend(HidIds onlyIds, std::filesystem::path lockDirectory) {
  return std::make_unique<HidapiBackend>(onlyIds, std::move(lockDirectory));
}

}  // namespace platform
