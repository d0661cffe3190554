// The real hidapi backend on a machine without the adapter: the search finds
// nothing and the link says so.

#include <gtest/gtest.h>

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

TEST(HidapiBackend, OpeningAMissingPathFailsWithTheSystemMessage) {
  auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  EXPECT_EQ(backend->Open("/dev/hidraw-that-does-not-exist"), nullptr);
  EXPECT_EQ(platform::TrimSystemMessage(backend->LastErrorText()), "No such file or directory");
}

}  // namespace
