#pragma once
// A HID backend with the adapter alone on it, whose controller answers every
// command with the report it is given: any bytes, any length up to a whole
// report. Lets a fuzz target reach the link and the command sequences with
// reports no real controller would send.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "platform/hid_backend.h"

namespace fuzz {

class ScriptedAdapter final : public platform::HidBackend {
 public:
  // From the next command on, each command is answered with `report`
  // (report ID first, at most 65 bytes kept).
  void AnswerWith(std::span<const std::uint8_t> report);

  std::optional<std::size_t> ListInterfaces() override { return 1; }
  std::optional<std::string> InterfacePath(std::size_t index) override;
  std::optional<platform::HidIds> ListedIds(std::size_t index) override;
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override;
  // No other program shares this adapter.
  platform::ClaimResult Claim(const std::string&) override {
    return {platform::ClaimResult::Kind::Held, std::make_unique<platform::AdapterClaim>(), {}};
  }
  std::string LastErrorText() const override { return "Input/output error"; }

 private:
  class Device;
  std::vector<std::uint8_t> answer_;
  std::deque<std::vector<std::uint8_t>> queued_;  // answers not yet read, shared by every handle
};

}  // namespace fuzz
