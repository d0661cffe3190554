/*
 * Writes the controller's commands into the caller's buffer. Apart from the one-byte fetch they
 * share a six-byte header: bytes 2 and 5 name the kind of command, bytes 3 and 4 carry an offset
 * and a value, or 0xFF twice.
 */
#include "commands.h"

#include <algorithm>
#include <array>

namespace protocol {
namespace {

constexpr std::ptrdiff_t kHeaderSize = 6;  // a command sets bytes 0 to 5 at most

void SetHeader(OutBytes out, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) {
  out[0] = kCommandCode;
  out[1] = kCommandLength;
  out[2] = b2;
  out[3] = b3;
  out[4] = b4;
  out[5] = b5;
}

}  // namespace

void FetchBlock(OutBytes out) { out[0] = kFetchCode; }

void RequestStatus(OutBytes out) { SetHeader(out, kStatusFrame, 0xFF, 0xFF, kStatusFrame); }

void RequestSettings(OutBytes out) { SetHeader(out, kStatusFrame, 0xFF, 0xFF, kSettingsFrame); }

void WriteSettingsByte(OutBytes out, std::uint8_t offset, std::uint8_t value) {
  SetHeader(out, kSettingsFrame, offset, value, kSettingsFrame);
}

// Has the form of a byte write; only offset 0xFF, beyond the 47-byte block, tells the two apart.
void EndSettingsWrite(OutBytes out) { SetHeader(out, kSettingsFrame, 0xFF, 0xFF, kSettingsFrame); }

bool IsRequestStatus(std::span<const std::uint8_t, USB::kBufferSize> command) {
  // Builds a real request to compare with, so the test follows any change to RequestStatus. Bytes
  // after the header may be leftovers and are not compared.
  std::array<std::uint8_t, USB::kBufferSize> request{};
  RequestStatus(request);
  return std::equal(request.begin(), request.begin() + kHeaderSize, command.begin());
}

}  // namespace protocol
