#pragma once
// A controller with a fixed status block and a settings block that takes
// writes, recording every command that reaches it. Knobs make it store a
// byte wrongly or answer a fetch with too short a block; a hook lets a test
// act when a given command arrives.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "protocol/settings_block.h"
#include "protocol/status_block.h"
#include "sim/simulated_bus.h"

namespace clitest {

class FakeController {
 public:
  protocol::TStatusBlock status;
  protocol::TSettingsBlock settings;
  std::vector<std::array<std::uint8_t, 6>> commands;  // bytes 0 to 5 of each command received
  // Stores this value instead of the one written at this offset.
  std::optional<std::pair<std::size_t, std::uint8_t>> storesWrongly;
  // Announces this many payload bytes in its status replies.
  std::optional<std::uint8_t> statusLength;
  // Runs for each command as it arrives, before the controller acts on it.
  std::function<void(const std::array<std::uint8_t, 6>& head)> heard = [](const std::array<std::uint8_t, 6>&) {};

  std::optional<sim::Payload> Handle(std::span<const std::uint8_t, 64> command) {
    std::array<std::uint8_t, 6> head{};
    std::copy_n(command.begin(), head.size(), head.begin());
    commands.push_back(head);
    heard(head);
    sim::Payload reply{};
    reply[0] = command[0];
    if (command[0] == 0x03) {  // fetch
      if (pending_ == Pending::Status) {
        reply[1] = statusLength.value_or(protocol::TStatusBlock::kSize);
        std::copy(status.bytes.begin(), status.bytes.end(), reply.begin() + 2);
      } else if (pending_ == Pending::Settings) {
        reply[1] = protocol::TSettingsBlock::kSize;
        std::copy(settings.bytes.begin(), settings.bytes.end(), reply.begin() + 2);
      }
      pending_ = Pending::None;
      return reply;
    }
    if (command[2] == 0xAA) pending_ = command[5] == 0xAA ? Pending::Status : Pending::Settings;
    if (command[2] == 0x55 && command[3] == 0xFF && command[4] == 0xFF) settings = incoming_;
    else if (command[2] == 0x55 && command[3] < protocol::TSettingsBlock::kSize) {
      std::uint8_t value = command[4];
      if (storesWrongly && storesWrongly->first == command[3]) value = storesWrongly->second;
      incoming_.bytes[command[3]] = value;
    }
    return reply;
  }

  sim::Responder Responder() {
    return [this](std::span<const std::uint8_t, 64> command) { return Handle(command); };
  }

  std::size_t EndCommands() const {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [](const auto& c) {
      return c[0] == 0x01 && c[2] == 0x55 && c[3] == 0xFF && c[4] == 0xFF;
    }));
  }

  std::size_t Count(std::uint8_t byte2) const {
    std::size_t n = 0;
    for (const auto& c : commands) n += (c[0] == 0x01 && c[2] == byte2) ? 1 : 0;
    return n;
  }

 private:
  enum class Pending { None, Status, Settings } pending_ = Pending::None;
  protocol::TSettingsBlock incoming_;
};

}  // namespace clitest
