#pragma once
// The controller's five commands. Each sets only the bytes of OutBuffer that it
// names; every other byte keeps what the previous command left there.

#include <cstdint>
#include <span>

#include "link/usb.h"

namespace protocol {

using OutBytes = std::span<std::uint8_t, USB::kBufferSize>;

void FetchBlock(OutBytes out);
void RequestStatus(OutBytes out);
void RequestSettings(OutBytes out);
void WriteSettingsByte(OutBytes out, std::uint8_t offset, std::uint8_t value);
void EndSettingsWrite(OutBytes out);

// Whether `command` (bytes 0 to 5 of a payload) is RequestStatus.
bool IsRequestStatus(std::span<const std::uint8_t, USB::kBufferSize> command);

// Command codes as the controller sees them in bytes 0 to 5.
inline constexpr std::uint8_t kFetchCode = 0x03;
inline constexpr std::uint8_t kCommandCode = 0x01;
inline constexpr std::uint8_t kCommandLength = 0x04;
inline constexpr std::uint8_t kStatusFrame = 0xAA;
inline constexpr std::uint8_t kSettingsFrame = 0x55;

}  // namespace protocol
