#include "vadapter/virtual_adapter.h"

#include <algorithm>

#include "vadapter/output_payload.h"

namespace vadapter {

bool VirtualAdapter::Answer(std::span<const std::uint8_t> report) {
  const auto payload = OutputPayload(report);
  if (!payload) {
    log_ << "Ignored an output report of " << report.size() << " bytes" << std::endl;
    return true;
  }
  const auto reply = model_.HandleCommand(*payload);
  if (!reply) return true;  // the controller is silent: the reader's wait runs out
  if (!nextDelay_ && held_.empty()) return port_.SendInput(*reply);

  // One answer at a time, in order: a late one holds up those after it.
  Clock::time_point due = Clock::now() + nextDelay_.value_or(std::chrono::milliseconds::zero());
  if (!held_.empty()) due = std::max(due, held_.back().due);
  if (nextDelay_) {
    log_ << "Answer held back for " << nextDelay_->count() << " ms" << std::endl;
    nextDelay_.reset();
  }
  held_.push_back({*reply, due});
  return SendDue(Clock::now());
}

std::optional<VirtualAdapter::Clock::time_point> VirtualAdapter::NextDue() const {
  if (held_.empty()) return std::nullopt;
  return held_.front().due;
}

bool VirtualAdapter::SendDue(Clock::time_point now) {
  while (!held_.empty() && held_.front().due <= now) {
    if (!port_.SendInput(held_.front().payload)) return false;
    held_.pop_front();
  }
  return true;
}

}  // namespace vadapter
