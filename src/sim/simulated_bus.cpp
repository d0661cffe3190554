/*
 * Carries HID traffic between callers and in-process devices, with a shared clock taking the place
 * of real waiting. A write through an open handle runs the device's responder at once and queues
 * the answer with an arrival time; a later read moves the clock to that arrival or to its own
 * deadline. Device state is held by the bus, and handles refer to it, so changed faults or an
 * unplugging reach handles that are already open. Failures mostly leave their reason in one error
 * text shared by the bus and its handles. Interface indexes count within the latest listing, so a
 * listing has to come first.
 */
#include "simulated_bus.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace sim {

struct SimulatedBus::Device {
  SimDeviceInfo info;
  FaultKnobs faults;
  bool present = true;
  std::optional<platform::TimePoint> back;  // when an unplugged device returns by itself
  int openHandles = 0;
  // Input reports on their way or waiting to be read, with the time each
  // arrives; in the order sent, so that a late answer holds up the later ones.
  struct PendingReply {
    Payload payload;
    platform::TimePoint arrival;
  };
  // The queue belongs to the device, not to a handle: an answer left unread when one handle closes
  // is read by the next one opened.
  std::deque<PendingReply> pendingReplies;
};

namespace {

std::string ErrorText(int code) { return std::generic_category().message(code); }

}  // namespace

// One open handle on a simulated device. The bus outlives its handles.
class SimulatedBus::Handle final : public platform::HidDevice {
 public:
  Handle(SimulatedBus& bus, Device& device) : bus_(bus), device_(device) { ++device_.openHandles; }
  ~Handle() override { Release(); }

  bool IsOpen() const override { return open_; }

  std::optional<platform::HidIds> Ids() override {
    // This knob goes in without Held, so `until` does not end it; the same holds for the two
    // string queries.
    if (!Usable(device_.faults.idsFail)) return std::nullopt;
    return device_.info.ids;
  }

  std::optional<std::string> ManufacturerString() override {
    if (!Usable(device_.faults.noManufacturer)) return std::nullopt;
    return device_.info.manufacturer;
  }

  std::optional<std::string> ProductString() override {
    if (!Usable(device_.faults.noProduct)) return std::nullopt;
    return device_.info.product;
  }

  void RequestTimeouts(std::chrono::milliseconds) override {}

  std::optional<std::size_t> Write(std::span<const std::uint8_t, platform::kReportSize> report) override {
    if (!Usable(Held(device_.faults.writeFails))) return std::nullopt;
    TraceEntry entry{device_.info.path, {}, bus_.clock_.Now()};
    std::copy(report.begin(), report.end(), entry.report.begin());
    // Recorded before the responder runs, so a command that gets no answer is in the trace too.
    if (bus_.traceMode_ == TraceMode::On) bus_.trace_.push_back(entry);
    if (device_.info.responder) {
      auto reply = device_.info.responder(entry.Payload());
      // The responder has already run here: with noReply the device still acts on the command, and
      // only its answer is lost.
      if (reply && !Held(device_.faults.noReply)) Queue(*reply);
    }
    return report.size();
  }

  platform::ReadResult Read(std::span<std::uint8_t, platform::kReportSize> report,
                            std::chrono::milliseconds timeout) override {
    if (!Usable(Held(device_.faults.readFails))) return {platform::ReadResult::Kind::Failed, 0};
    const platform::TimePoint deadline = bus_.clock_.Now() + timeout;
    // An answer due after the deadline stays queued. With a delay of 400 ms and a timeout of 300
    // ms, this read times out at 300 ms and a following one can receive the answer at 400 ms.
    if (device_.pendingReplies.empty() || device_.pendingReplies.front().arrival > deadline) {
      bus_.clock_.SleepUntil(deadline);
      return {platform::ReadResult::Kind::TimedOut, 0};
    }
    bus_.clock_.SleepUntil(device_.pendingReplies.front().arrival);
    const Payload reply = device_.pendingReplies.front().payload;
    device_.pendingReplies.pop_front();
    // hidraw-style delivery: report ID 0, then the data bytes.
    const std::size_t count = std::min(device_.faults.shortRead.value_or(platform::kReportSize), report.size());
    report[0] = 0;
    // Byte 0 is the report ID, so payload byte i - 1 lands at i; a shortRead of 3 delivers the ID
    // and two payload bytes.
    for (std::size_t i = 1; i < count; ++i) report[i] = reply[i - 1];
    return {platform::ReadResult::Kind::Received, count};
  }

  bool Close() override {
    if (!open_) {
      bus_.lastError_ = ErrorText(EBADF);
      return false;
    }
    // Released before the fault is looked at: a close that reports an error has still closed the
    // handle, and a second Close gives EBADF.
    Release();
    if (device_.faults.closeFails) {
      bus_.lastError_ = ErrorText(EIO);
      return false;
    }
    return true;
  }

 private:
  void Queue(const Payload& reply) {
    // A full queue takes no more, as the kernel's hidraw buffer drops new reports.
    if (device_.pendingReplies.size() >= kInputQueueCapacity) return;
    platform::TimePoint arrival = bus_.clock_.Now();
    if (device_.faults.lateReply) arrival += device_.faults.lateReplyDelay;
    // Keeps arrivals in ascending order, which lets Read look at the front alone. If one answer is
    // due at 400 ms and the next would come at 100 ms, the next is moved to 400 ms.
    if (!device_.pendingReplies.empty()) arrival = std::max(arrival, device_.pendingReplies.back().arrival);
    device_.pendingReplies.push_back({reply, arrival});
  }

  // A knob that is set, and not past the time its fault is held for.
  bool Held(bool knob) const {
    // The end is exclusive: at exactly `until` the fault is gone. Without `until` the knob acts
    // for as long as it is set.
    return knob && (!device_.faults.until || bus_.clock_.Now() < *device_.faults.until);
  }

  // False, with the platform's reason kept, when the operation cannot be done.
  bool Usable(bool knobFails) {
    // The order decides which reason is kept: a closed handle comes before an absent device, and
    // that before a set knob.
    if (!open_) {
      bus_.lastError_ = ErrorText(EBADF);
      return false;
    }
    if (!bus_.Present(device_)) {
      bus_.lastError_ = ErrorText(ENODEV);
      return false;
    }
    if (knobFails) {
      bus_.lastError_ = ErrorText(EIO);
      return false;
    }
    return true;
  }

  void Release() {
    // Close and the destructor both come here; the flag lets the count drop only once per handle.
    if (open_) {
      open_ = false;
      --device_.openHandles;
    }
  }

  SimulatedBus& bus_;
  Device& device_;
  bool open_ = true;
};

SimulatedBus::SimulatedBus(platform::Clock& clock, TraceMode traceMode) : clock_(clock), traceMode_(traceMode) {}
SimulatedBus::~SimulatedBus() = default;

void SimulatedBus::AddDevice(SimDeviceInfo info) {
  auto device = std::make_unique<Device>();
  device->info = std::move(info);
  // Held by pointer so that a Device keeps its address when the vector grows; handles and the
  // listing refer to it directly.
  devices_.push_back(std::move(device));
}

SimulatedBus::Device* SimulatedBus::Find(const std::string& path) {
  for (auto& device : devices_) {
    if (device->info.path == path) return device.get();
  }
  return nullptr;
}

const SimulatedBus::Device* SimulatedBus::Find(const std::string& path) const {
  return const_cast<SimulatedBus*>(this)->Find(path);
}

void SimulatedBus::Unplug(const std::string& path, std::optional<platform::TimePoint> back) {
  if (auto* device = Find(path)) {
    device->present = false;
    device->back = back;
    // Answers under way are lost with the connection. Open handles stay open, fail with ENODEV
    // while the device is away, and work again once it is back.
    device->pendingReplies.clear();
  }
}

void SimulatedBus::PlugIn(const std::string& path) {
  if (auto* device = Find(path)) {
    device->present = true;
    device->back.reset();
  }
}

bool SimulatedBus::Present(const Device& device) const {
  // The return is worked out from the clock at each call, so `present` stays false even after
  // `back` has passed.
  return device.present || (device.back && clock_.Now() >= *device.back);
}

FaultKnobs& SimulatedBus::Faults(const std::string& path) {
  auto* device = Find(path);
  if (!device) throw std::out_of_range("no simulated device at " + path);
  return device->faults;
}

int SimulatedBus::OpenHandles(const std::string& path) const {
  const auto* device = Find(path);
  return device ? device->openHandles : 0;
}

std::optional<std::size_t> SimulatedBus::ListInterfaces() {
  ++listCount_;
  // Cleared before the failure check, so that after a failed listing no index from the former one
  // is valid.
  listing_.clear();
  if (listFails) {
    lastError_ = ErrorText(EIO);
    return std::nullopt;
  }
  for (auto& device : devices_) {
    // Absent devices take no index: with the first of two unplugged, index 0 is the second.
    if (Present(*device)) listing_.push_back(device.get());
  }
  return listing_.size();
}

std::optional<std::string> SimulatedBus::InterfacePath(std::size_t index) {
  if (index >= listing_.size() || listing_[index]->faults.pathFails) {
    lastError_ = ErrorText(ENOENT);
    return std::nullopt;
  }
  return listing_[index]->info.path;
}

std::optional<platform::HidIds> SimulatedBus::ListedIds(std::size_t index) {
  if (index >= listing_.size()) return std::nullopt;
  return listing_[index]->info.ids;
}

std::unique_ptr<platform::HidDevice> SimulatedBus::Open(const std::string& path) {
  Device* device = Find(path);
  if (!device || !Present(*device) || device->faults.openFails) {
    lastError_ = ErrorText(ENODEV);
    return nullptr;
  }
  if (device->faults.openPermissionDenied) {
    lastError_ = ErrorText(EACCES);
    return nullptr;
  }
  return std::make_unique<Handle>(*this, *device);
}

// Holds one path in the bus's list of claims; the list is shared so that a
// claim may outlive the bus without harm.
class SimulatedBus::BusClaim final : public platform::AdapterClaim {
 public:
  BusClaim(std::shared_ptr<std::vector<std::string>> claimed, std::string path)
      : claimed_(std::move(claimed)), path_(std::move(path)) {
    // Uses the member, since the parameter has been moved from.
    claimed_->push_back(path_);
  }
  // Erases every equal entry; Claim refuses a path already in the list, so that is this claim's
  // own one. A copy would end the claim early, hence no copying.
  ~BusClaim() override { std::erase(*claimed_, path_); }
  BusClaim(const BusClaim&) = delete;
  BusClaim& operator=(const BusClaim&) = delete;

 private:
  std::shared_ptr<std::vector<std::string>> claimed_;
  std::string path_;
};

platform::ClaimResult SimulatedBus::Claim(const std::string& path) {
  if (Claimed(path)) return {platform::ClaimResult::Kind::InUse, nullptr, {}};
  return {platform::ClaimResult::Kind::Held, std::make_unique<BusClaim>(claimedPaths_, path), {}};
}

bool SimulatedBus::Claimed(const std::string& path) const {
  return std::find(claimedPaths_->begin(), claimedPaths_->end(), path) != claimedPaths_->end();
}

}  // namespace sim
