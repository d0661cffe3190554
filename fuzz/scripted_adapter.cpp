/*
 * Plays a one-device HID bus from memory: a write to a handle queues a copy of the current answer,
 * and a read takes the oldest queued answer or reports a timeout at once, without waiting. Answer
 * and queue belong to the bus, so an answer queued through one handle can be read through another.
 * The handles keep a reference to the bus, which must outlive them.
 */
#include "scripted_adapter.h"

#include <algorithm>

namespace fuzz {
namespace {

constexpr const char* kPath = "fuzz:adapter";
constexpr platform::HidIds kAdapterIds{0x04D8, 0xEA8E};

}  // namespace

class ScriptedAdapter::Device final : public platform::HidDevice {
 public:
  explicit Device(ScriptedAdapter& bus) : bus_(bus) {}

  bool IsOpen() const override { return open_; }
  std::optional<platform::HidIds> Ids() override { return kAdapterIds; }
  std::optional<std::string> ManufacturerString() override { return "N-ORBE"; }
  std::optional<std::string> ProductString() override { return "QL5 USB Adapter"; }
  void RequestTimeouts(std::chrono::milliseconds) override {}

  std::optional<std::size_t> Write(std::span<const std::uint8_t, platform::kReportSize> report) override {
    // Copied at write time, so a later AnswerWith leaves answers already queued as they were.
    bus_.queued_.push_back(bus_.answer_);
    return report.size();
  }

  platform::ReadResult Read(std::span<std::uint8_t, platform::kReportSize> report,
                            std::chrono::milliseconds) override {
    if (bus_.queued_.empty()) return {platform::ReadResult::Kind::TimedOut, 0};
    const std::vector<std::uint8_t> answer = std::move(bus_.queued_.front());
    bus_.queued_.pop_front();
    // Fits because AnswerWith cut the answer to kReportSize. Bytes of the report past the answer's
    // length keep what the caller had there.
    std::copy(answer.begin(), answer.end(), report.begin());
    return {platform::ReadResult::Kind::Received, answer.size()};
  }

  bool Close() override {
    open_ = false;
    return true;
  }

 private:
  ScriptedAdapter& bus_;
  bool open_ = true;
};

void ScriptedAdapter::AnswerWith(std::span<const std::uint8_t> report) {
  const auto kept = report.first(std::min(report.size(), platform::kReportSize));
  answer_.assign(kept.begin(), kept.end());
}

std::optional<std::string> ScriptedAdapter::InterfacePath(std::size_t index) {
  if (index != 0) return std::nullopt;
  return kPath;
}

std::optional<platform::HidIds> ScriptedAdapter::ListedIds(std::size_t index) {
  if (index != 0) return std::nullopt;
  return kAdapterIds;
}

std::unique_ptr<platform::HidDevice> ScriptedAdapter::Open(const std::string& path) {
  if (path != kPath) return nullptr;
  return std::make_unique<Device>(*this);
}

}  // namespace fuzz
