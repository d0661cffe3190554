// The real hidapi backend on a machine without the adapter: the search finds
// nothing and the link says so. Under Wine, hidapi cannot even start (Wine
// lacks a configuration-manager call it needs); the program must then behave
// as with no adapter.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <utility>

#include "link/usb.h"
#include "platform/hidapi_backend.h"

namespace {

TEST(HidapiBackend, WithoutAnAdapterTransactReportsItAbsent) {
  auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  if (backend->ListInterfaces().value_or(0) > 0) GTEST_SKIP() << "an adapter is plugged in";
  USB usb(*backend);
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kNotFound);
  EXPECT_EQ(usb.USBStatusText, "No connection to N-ORBE QL5 USB Adapter to close");
}

// Listing either works or fails with a reason, again and again (the link
// lists twice per poll while no adapter is found), and never crashes.
TEST(HidapiBackend, ListingTwiceEitherCountsOrSaysWhy) {
  auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto count = backend->ListInterfaces();
    if (!count) {
      EXPECT_FALSE(backend->LastErrorText().empty());
      EXPECT_FALSE(backend->InterfacePath(0).has_value());
    }
  }
}

#ifdef _WIN32
// Wine's ntdll exports its version; Windows' does not.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine 8 hidapi cannot start: listing says why, every time, and the
// link reports the adapter absent with its usual text.
TEST(HidapiBackend, UnderWineHidapiCannotStartAndTheAdapterIsAbsent) {
  if (!UnderWine()) GTEST_SKIP() << "not under Wine";
  auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(backend->ListInterfaces().has_value());
    EXPECT_FALSE(backend->LastErrorText().empty());
  }
  USB usb(*backend);
  EXPECT_FALSE(usb.Transact());
  EXPECT_EQ(usb.USBError, USB::kNotFound);
  EXPECT_EQ(usb.USBStatusText, "No connection to N-ORBE QL5 USB Adapter to close");
}
#endif

TEST(HidapiBackend, OpeningAMissingPathFailsWithTheSystemMessage) {
  auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
#ifdef _WIN32
  EXPECT_EQ(backend->Open(R"(\\?\hid#vid_04d8&pid_ea8e#missing#{4d1e55b2-f16f-11cf-88cb-001111000030})"), nullptr);
  EXPECT_FALSE(platform::TrimSystemMessage(backend->LastErrorText()).empty());
#else
  EXPECT_EQ(backend->Open("/dev/hidraw-that-does-not-exist"), nullptr);
  EXPECT_EQ(platform::TrimSystemMessage(backend->LastErrorText()), "No such file or directory");
#endif
}

TEST(HidapiBackend, WindowsErrorTextsBecomeTheSystemMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"WriteFile: (0x0000048F) The device is not connected.\r\n", "The device is not connected.\r\n"},
      {"open_device: (0x00000005) Access is denied.\r\n", "Access is denied.\r\n"},
      {"resolve DLL functions: (0x0000007F) ", ""},
      // Not in that form: left as it is.
      {"Failed to get HID device interface list", "Failed to get HID device interface list"},
      {"op: (0x0000048G) text", "op: (0x0000048G) text"},
      {"op: (0x0000048F)text", "op: (0x0000048F)text"},
      {"op: (0x48F) text", "op: (0x48F) text"},
      {"", ""},
  };
  for (const auto& [raw, message] : cases) EXPECT_EQ(platform::SystemMessageOfHidapiError(raw), message) << raw;
}

}  // namespace
