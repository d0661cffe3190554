#pragma once
// How the virtual adapter presents itself on the HID bus: the adapter's IDs,
// its name, and a vendor-defined report descriptor with one 64-byte input
// report and one 64-byte output report, without report IDs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vadapter {

inline constexpr std::size_t kReportPayloadSize = 64;
inline constexpr std::uint16_t kAdapterVendorId = 0x04D8;
inline constexpr std::uint16_t kAdapterProductId = 0xEA8E;
inline constexpr const char* kAdapterName = "N-ORBE QL5 USB Adapter (virtual)";
inline constexpr const char* kAdapterPhys = "uvra-virtual-adapter";

// clang-format off
inline constexpr auto kReportDescriptor = std::to_array<std::uint8_t>({
    0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8 bits)
    0x95, 0x40,        //   Report Count (64)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x95, 0x40,        //   Report Count (64)
    0x09, 0x01,        //   Usage (1)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
});
// clang-format on

struct DeviceIdentity {
  std::string name;
  std::string phys;
  std::string uniq;  // tells this adapter apart from any other, like a serial number
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

}  // namespace vadapter
