/*
 * Presents a virtual HID device to the kernel by exchanging fixed-size uhid_event records over one
 * descriptor. Open yields an object with no device yet; Create registers one, and created_ then
 * decides whether Destroy or the destructor has anything to remove. Incoming traffic runs from
 * Receive through ReadEvent to Serve, which hands output reports to the VirtualAdapter, and its
 * answers come back through SendInput. Outgoing events all pass through Write, and failures after
 * Open leave their reason in lastError_.
 */
#include "vadapter/uhid_device.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <system_error>

#include "vadapter/virtual_adapter.h"

namespace vadapter {
namespace {

std::string ErrnoText(int code) { return std::generic_category().message(code); }

// Copies `text` into a fixed kernel field, cut to fit and always terminated.
template <std::size_t N>
void CopyField(std::uint8_t (&field)[N], const std::string& text) {
  // One byte stays reserved for the terminator: a 70-character text put into a 64-byte field keeps
  // its first 63 characters.
  const std::size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, field);
  field[count] = '\0';
}

uhid_event EmptyEvent(std::uint32_t type) {
  uhid_event event{};
  event.type = type;
  return event;
}

}  // namespace

std::optional<UhidDevice> UhidDevice::Open(const char* path, int& errorCode) {
  UniqueFd fd(::open(path, O_RDWR | O_CLOEXEC));
  if (!fd.Valid()) {
    errorCode = errno;
    return std::nullopt;
  }
  return UhidDevice(std::move(fd));
}

UhidDevice::~UhidDevice() {
  // Closing the node would remove the device as well; destroying first says so explicitly.
  if (created_) Destroy();
}

bool UhidDevice::Write(const uhid_event& event, const char* what) {
  ssize_t written = 0;
  // A signal can interrupt the call before anything is transferred, so EINTR means try again, not
  // failure.
  do {
    written = ::write(fd_.Get(), &event, sizeof(event));
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    lastError_ = std::string(what) + ": " + ErrnoText(errno);
    return false;
  }
  // An event counts as sent only when the kernel took it whole; the remainder of a partial write
  // is not sent on, since it would be read as the start of another event.
  if (static_cast<std::size_t>(written) != sizeof(event)) {
    lastError_ = std::string(what) + ": short write to " + kUhidPath;
    return false;
  }
  return true;
}

bool UhidDevice::Create(const DeviceIdentity& identity, std::span<const std::uint8_t> reportDescriptor) {
  uhid_event event = EmptyEvent(UHID_CREATE2);
  auto& request = event.u.create2;
  // This has to come before the copy into the fixed rd_data array, and it also keeps the narrowing
  // of rd_size below from losing bits.
  if (reportDescriptor.size() > sizeof(request.rd_data)) {
    lastError_ = "report descriptor too long";
    return false;
  }
  CopyField(request.name, identity.name);
  CopyField(request.phys, identity.phys);
  CopyField(request.uniq, identity.uniq);
  request.rd_size = static_cast<std::uint16_t>(reportDescriptor.size());
  request.bus = BUS_USB;
  request.vendor = identity.vendorId;
  request.product = identity.productId;
  std::copy(reportDescriptor.begin(), reportDescriptor.end(), request.rd_data);
  created_ = Write(event, "creating the device");
  return created_;
}

bool UhidDevice::Destroy() {
  if (!created_) return true;
  // Cleared before the write, so that a failed removal is not tried again by the destructor.
  created_ = false;
  return Write(EmptyEvent(UHID_DESTROY), "removing the device");
}

std::optional<uhid_event> UhidDevice::ReadEvent() {
  uhid_event event{};
  ssize_t count = 0;
  do {
    count = ::read(fd_.Get(), &event, sizeof(event));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    lastError_ = "reading from the device: " + ErrnoText(errno);
    return std::nullopt;
  }
  // The type must have arrived in full, because Serve chooses by it.
  if (static_cast<std::size_t>(count) < sizeof(event.type)) {
    lastError_ = "reading from the device: short event";
    return std::nullopt;
  }
  return event;
}

bool UhidDevice::Receive(VirtualAdapter& adapter) {
  const auto event = ReadEvent();
  return event && Serve(*event, adapter);
}

bool UhidDevice::Serve(const uhid_event& event, VirtualAdapter& adapter) {
  switch (event.type) {
    case UHID_START:
      adapter.Log() << "Adapter present on the HID bus" << std::endl;
      return true;
    case UHID_OPEN:
      adapter.Log() << "A program opened the adapter" << std::endl;
      return true;
    case UHID_CLOSE:
      adapter.Log() << "The last program closed the adapter" << std::endl;
      return true;
    case UHID_STOP:
      adapter.Log() << "Adapter stopped" << std::endl;
      return true;
    case UHID_OUTPUT: {
      const uhid_output_req& output = event.u.output;
      // Other report types are dropped, yet count as served, so the caller keeps running.
      if (output.rtype != UHID_OUTPUT_REPORT) return true;
      // The size comes with the event and is capped at the array's length, so the span cannot
      // reach past the data.
      const std::size_t size = std::min<std::size_t>(output.size, sizeof(output.data));
      return adapter.Answer(std::span<const std::uint8_t>(output.data, size));
    }
    case UHID_GET_REPORT:
      return RefuseGetReport(event.u.get_report.id);
    case UHID_SET_REPORT:
      return RefuseSetReport(event.u.set_report.id);
    default:
      return true;  // events of newer kernels that the adapter has no use for
  }
}

bool UhidDevice::SendInput(std::span<const std::uint8_t> report) {
  uhid_event event = EmptyEvent(UHID_INPUT2);
  if (report.size() > sizeof(event.u.input2.data)) {
    lastError_ = "input report too long";
    return false;
  }
  event.u.input2.size = static_cast<std::uint16_t>(report.size());
  std::copy(report.begin(), report.end(), event.u.input2.data);
  return Write(event, "sending an input report");
}

bool UhidDevice::RefuseGetReport(std::uint32_t requestId) {
  uhid_event event = EmptyEvent(UHID_GET_REPORT_REPLY);
  // The kernel matches a reply to its waiting request by this id, so it is passed back unchanged.
  event.u.get_report_reply.id = requestId;
  event.u.get_report_reply.err = EIO;
  return Write(event, "answering a report request");
}

bool UhidDevice::RefuseSetReport(std::uint32_t requestId) {
  uhid_event event = EmptyEvent(UHID_SET_REPORT_REPLY);
  event.u.set_report_reply.id = requestId;
  event.u.set_report_reply.err = EIO;
  return Write(event, "answering a report request");
}

}  // namespace vadapter
