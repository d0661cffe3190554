#include "vadapter/virtual_adapter.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "vadapter/output_payload.h"

namespace vadapter {

bool VirtualAdapter::Handle(const uhid_event& event) {
  switch (event.type) {
    case UHID_START:
      log_ << "Adapter present on the HID bus" << std::endl;
      return true;
    case UHID_OPEN:
      log_ << "A program opened the adapter" << std::endl;
      return true;
    case UHID_CLOSE:
      log_ << "The last program closed the adapter" << std::endl;
      return true;
    case UHID_STOP:
      log_ << "Adapter stopped" << std::endl;
      return true;
    case UHID_OUTPUT:
      return Answer(event.u.output);
    case UHID_GET_REPORT:
      return device_.RefuseGetReport(event.u.get_report.id);
    case UHID_SET_REPORT:
      return device_.RefuseSetReport(event.u.set_report.id);
    default:
      return true;  // events of newer kernels that the adapter has no use for
  }
}

bool VirtualAdapter::Answer(const uhid_output_req& output) {
  if (output.rtype != UHID_OUTPUT_REPORT) return true;
  const std::size_t size = std::min<std::size_t>(output.size, sizeof(output.data));
  const auto payload = OutputPayload(std::span<const std::uint8_t>(output.data, size));
  if (!payload) {
    log_ << "Ignored an output report of " << size << " bytes" << std::endl;
    return true;
  }
  const auto reply = model_.HandleCommand(*payload);
  if (!reply) return true;  // the controller is silent: the reader's wait runs out
  if (!nextDelay_ && held_.empty()) return device_.SendInput(*reply);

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
    if (!device_.SendInput(held_.front().payload)) return false;
    held_.pop_front();
  }
  return true;
}

}  // namespace vadapter
